import concurrent.futures

import numpy
import pytest

import pelmora
from conftest import png_pixels, tool, tool_json


@pytest.fixture(scope="module")
def symbols():
    from conftest import EXAMPLES

    return pelmora.Symbols.open(EXAMPLES / "Figure.TXT")


def test_figures_match_the_tool(examples, symbols):
    printed = tool_json("figures", examples / "Figure.TXT", "--json")["figures"]
    assert symbols.messages == []
    assert symbols.codes == [f["code"] for f in printed]
    for f in printed:
        figure = symbols.find(f["code"])
        assert figure.name == f["name"]
        assert list(figure.rect) == f["rect"]
        assert list(figure.voltages) == [f["lower"], f["upper"]]
        assert [list(p) for p in figure.focus] == f["focus"]
        assert len(figure.stream) >= f["words"]


# Each row: the render options of the tool, and the same for Figure.render.
RENDER_CASES = {
    "plain": ([], {}),
    "scaled": (["--scale", "3"], {"scale": 3}),
    "angle": (["--angle", "0.6", "--color", "#C00060"], {"angle": 0.6, "colors": "#C00060"}),
    "turn-groups": (
        ["--turn", "1", "--group-colors", "#FF0000,#0000FF", "--scale", "2"],
        {"turn": 1, "colors": ["#FF0000", "#0000FF"], "scale": 2},
    ),
    "smooth": (["--smooth", "--scale", "2"], {"style": "smooth", "scale": 2}),
    "transparent": (["--background", "transparent"], {"background": None}),
}


@pytest.mark.parametrize("code", [6, 40, 61, 500])
@pytest.mark.parametrize("case", RENDER_CASES)
def test_pixels_equal_the_tools_png(examples, symbols, tmp_path, code, case):
    args, options = RENDER_CASES[case]
    out = tmp_path / "tool.png"
    tool("render", examples / "Figure.TXT", "--code", code, *args, "-o", out)
    pixels = symbols.find(code).render(**options)
    expected = png_pixels(out)
    assert pixels.dtype == numpy.uint8 and pixels.shape == expected.shape
    if options.get("background", "#FFFFFF") is None:
        # Where nothing is drawn, the colour of a transparent pixel means nothing.
        assert numpy.array_equal(pixels[..., 3], expected[..., 3])
        drawn = expected[..., 3] > 0
        assert drawn.any()
        assert numpy.array_equal(pixels[drawn], expected[drawn])
    else:
        assert numpy.array_equal(pixels, expected)
    assert numpy.array_equal(png_pixels(symbols.find(code).png(**options)), pixels)


def test_svg_and_the_notebook_forms(symbols):
    figure = symbols.find(61)
    svg = figure.svg(scale=2)
    assert svg.startswith("<?xml") and "<svg" in svg and "<path" in svg
    # A figure's svg() is text; its picture's, bytes like png() and pdf().
    assert figure.picture(scale=2, style="smooth").svg() == svg.encode("utf-8")
    assert figure._repr_png_().startswith(b"\x89PNG")
    assert figure._repr_svg_() == figure.svg(scale=4)


def test_lookups(symbols):
    assert symbols.find(0, 0.0).code == 1  # plant type 0: code 1
    assert symbols.find(11, 0.0).code == 40
    assert symbols.find(7, 220.0).code == 502  # by the figures' voltage ranges
    assert symbols.find(7, 1e6) is None
    assert symbols.find(12345) is None
    assert symbols.default(500).code == 88
    assert 61 in symbols and 12345 not in symbols
    assert len(list(symbols)) == len(symbols)
    with pytest.raises(KeyError):
        symbols[12345]


def test_two_files_open_at_once_keep_their_lookups(examples, symbols, tmp_path):
    kvs = [0.5, 10, 35, 66, 110, 220, 330, 450, 500, 750, 800]
    before = [getattr(symbols.find(7, kv), "code", None) for kv in kvs]
    # A second file with overlapping voltage ranges under other codes.
    text = (examples / "Figure.TXT").read_bytes().replace(b" 500 ", b" 900 ")
    (tmp_path / "other.TXT").write_bytes(text)
    other = pelmora.Symbols.open(tmp_path / "other.TXT")
    assert [getattr(symbols.find(7, kv), "code", None) for kv in kvs] == before
    assert other.find(7, 220.0) is not None
    figure = other.find(61)
    del other
    assert figure.render().shape == symbols.find(61).render().shape  # the figure lives on


def test_loader_messages_come_back_as_a_list(tmp_path, capfd):
    (tmp_path / "f.TXT").write_bytes(
        "BEGIN 图 900 0 0 0 -10 -10 10 10 2 0,0\nLINE 0 1 0 0 5 5\nEND\n".encode("gbk")
    )
    symbols = pelmora.Symbols.open(tmp_path / "f.TXT")
    assert symbols.messages == ["在第1行未发现第1个连接点数据!连接点数据被忽略"]
    assert symbols.find(900).name == "图"
    assert capfd.readouterr().err == ""
    with pytest.raises(pelmora.Error, match="找不到该文件"):
        pelmora.Symbols.open(tmp_path / "missing.TXT")


@pytest.mark.parametrize(
    "options",
    [{"turn": 4}, {"turn": 1, "angle": 1.0}, {"scale": 0}, {"style": "blurred"}, {"colors": []},
     {"colors": ["#12345"]}, {"angle": float("nan")}, {"scale": 65}],
)
def test_bad_options_raise(symbols, options):
    with pytest.raises(ValueError):
        symbols.find(500).render(**options)


def test_drawing_from_several_threads(symbols):
    codes = symbols.codes
    expected = {code: symbols.find(code).render(scale=2, angle=0.3) for code in codes}
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        got = list(pool.map(lambda c: (c, symbols.find(c).render(scale=2, angle=0.3)), codes * 3))
    assert all(numpy.array_equal(expected[c], pixels) for c, pixels in got)
