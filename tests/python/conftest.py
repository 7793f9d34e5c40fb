import json
import os
import pathlib
import subprocess

import numpy
import pytest
from PIL import Image

SOURCE = pathlib.Path(os.environ.get("PELMORA_SOURCE", pathlib.Path(__file__).parents[2]))
EXAMPLES = SOURCE / "examples"


@pytest.fixture
def examples():
    return EXAMPLES


def tool(*args, **kwargs):
    """Runs the command-line tool; its standard output (bytes)."""
    exe = os.environ.get("PELMORA_TOOL")
    if not exe:
        pytest.fail("PELMORA_TOOL names no pelmora tool")
    return subprocess.run([exe, *map(str, args)], check=True, capture_output=True, **kwargs).stdout


def tool_json(*args):
    return json.loads(tool(*args))


def png_pixels(path_or_bytes):
    """A PNG's pixels as RGBA, read by PIL rather than by Qt."""
    import io

    source = io.BytesIO(path_or_bytes) if isinstance(path_or_bytes, bytes) else path_or_bytes
    with Image.open(source) as image:
        return numpy.asarray(image.convert("RGBA"))
