import contextlib
import io
import re
import shutil

import numpy

from conftest import SOURCE, png_pixels


def test_the_readme_example_runs_as_written(tmp_path, monkeypatch):
    readme = (SOURCE / "README.md").read_text()
    section = readme[readme.index("\n## Python\n"):]
    code = re.search(r"```python\n(.*?)```", section, re.S).group(1)
    expected = re.findall(r"# -> (.*)", code)
    shutil.copytree(SOURCE / "examples", tmp_path / "examples")
    monkeypatch.chdir(tmp_path)
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        exec(compile(code, "README.md", "exec"), {})
    assert out.getvalue().splitlines() == expected
    assert numpy.array_equal(
        png_pixels(tmp_path / "figures.png"), png_pixels(SOURCE / "docs" / "python-figures.png")
    )
