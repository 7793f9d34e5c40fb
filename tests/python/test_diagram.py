import numpy
import pytest

import pelmora
from conftest import png_pixels, tool


def test_the_picture_equals_the_tools(examples, tmp_path):
    tool("diagram", examples / "substation.dia", "-o", tmp_path / "tool.png")
    picture = pelmora.diagram(examples / "substation.dia")
    assert numpy.array_equal(picture.image(), png_pixels(tmp_path / "tool.png"))
    assert picture.missing_voltages == []
    # The objects given instead of the files the diagram names: the same picture.
    table = pelmora.VoltageTable.open(examples / "Pelmora.Fig")
    table.warning = 0
    symbols = pelmora.Symbols.open(examples / "Figure.TXT")
    again = pelmora.diagram(examples / "substation.dia", table=table, symbols=symbols)
    assert numpy.array_equal(again.image(), picture.image())
    # The diagram's colour groups changed copies, not the figures of the Symbols object.
    assert symbols.find(40).stream == pelmora.Symbols.open(examples / "Figure.TXT").find(40).stream
    assert pelmora.diagram(examples / "substation.dia", symbols=symbols).width == picture.width


def test_the_forms(examples):
    picture = pelmora.diagram(examples / "substation.dia", smooth=True, scale=2)
    assert picture.png().startswith(b"\x89PNG")
    assert picture.pdf().startswith(b"%PDF")
    # SVG as bytes like the other forms; Jupyter's representation is the same text, decoded.
    svg = picture.svg()
    assert isinstance(svg, bytes) and b"<svg" in svg
    assert picture._repr_svg_() == svg.decode("utf-8")
    assert picture.image().shape == (picture.height, picture.width, 4)


def test_the_handler_is_asked_about_the_diagrams_voltages(examples, monkeypatch):
    # The text of a diagram, its files found from the current folder, with two voltages that
    # no range covers.
    monkeypatch.chdir(examples)
    text = (examples / "substation.dia").read_text()
    text += "bus B13 from=10,900 to=60,900 kv=13.84\nbus B20 from=70,900 to=90,900 kv=20\n"
    table = pelmora.VoltageTable.open(examples / "Pelmora.Fig")
    asked = []
    table.on_missing_voltage = lambda kv: asked.append(kv) or False
    picture = pelmora.diagram(text, table=table)
    # The library asks while it draws: the handler gets the question's one decimal.
    assert asked == [13.8, 20.0]
    assert picture.missing_voltages == [13.84, 20.0]
    assert table.warning == 3


def test_damaged_diagrams_raise(examples, tmp_path):
    text = (examples / "substation.dia").read_text()
    with pytest.raises(pelmora.Error, match=r"^<diagram>:\d+: "):
        pelmora.diagram(text + "\nelement nonsense here\n")
    (tmp_path / "bad.dia").write_text("size 100\n")
    with pytest.raises(pelmora.Error, match="bad.dia:1: "):
        pelmora.diagram(tmp_path / "bad.dia")
    with pytest.raises(pelmora.Error, match="none.Fig"):
        pelmora.diagram(examples / "substation.dia", table=tmp_path / "none.Fig")
    with pytest.raises(pelmora.Error, match="none.TXT"):
        pelmora.diagram(examples / "substation.dia", symbols=tmp_path / "none.TXT")


def test_a_network_equals_the_tools(examples, tmp_path):
    case = examples / "case118.m"
    tool("network", case, "--voltage-colors", examples / "Transmission.Fig", "-o", tmp_path / "n.png")
    picture = pelmora.network(case, table=examples / "Transmission.Fig")
    assert numpy.array_equal(picture.image(), png_pixels(tmp_path / "n.png"))
    assert picture.pdf().startswith(b"%PDF")
    with pytest.raises(ValueError):
        pelmora.network(case, labels="some")
    (tmp_path / "bad.m").write_text("function mpc = bad\nmpc.bus = [\n1 2 3\n];\n")
    with pytest.raises(pelmora.Error, match="bad.m"):
        pelmora.network(tmp_path / "bad.m")
