import json
import threading

import pytest

import pelmora
from conftest import tool, tool_json


def test_open_and_save_give_the_same_bytes(examples, tmp_path):
    original = (examples / "Pelmora.Fig").read_bytes()
    table = pelmora.VoltageTable.open(examples / "Pelmora.Fig")
    table.save(tmp_path / "saved.Fig")
    assert (tmp_path / "saved.Fig").read_bytes() == original
    # Through the Python values and back: the dict, and the rows assigned as they are.
    pelmora.VoltageTable.from_dict(table.to_dict()).save(tmp_path / "dict.Fig")
    assert (tmp_path / "dict.Fig").read_bytes() == original
    table.ranges = table.ranges
    table.save()
    assert table.path == str(tmp_path / "saved.Fig")
    assert (tmp_path / "saved.Fig").read_bytes() == original


def test_values_match_the_tool(examples):
    path = examples / "Pelmora.Fig"
    printed = tool_json("colors", path, "--json")
    table = pelmora.VoltageTable.open(path)
    assert table.to_dict() == printed
    assert table.dc_color == printed["dc"]["color"]
    assert table.default_color == printed["default"]["color"]
    assert [(r.lower, r.upper, r.color, r.width) for r in table.ranges] == [
        (r["lower"], r["upper"], r["color"], r["width"]) for r in printed["ranges"]
    ]
    # Inside each range, at its ends and just within the tolerance of 0.1 kV.
    table.warning = 0
    for r in printed["ranges"]:
        for kv in (r["lower"], (r["lower"] + r["upper"]) / 2, r["upper"], r["upper"] + 0.05):
            assert (table.color(kv), table.width(kv)) == (r["color"], r["width"]), kv
    assert (table.color(20.0), table.width(20.0)) == (printed["default"]["color"], 1)


def test_from_dict_writes_what_the_tool_writes(tmp_path):
    table = {
        "ranges": [
            {"lower": 0.1, "upper": 0.4, "color": "#102030", "width": 1},
            {"lower": 66, "upper": 110.5, "colorref": 0x7F00FF00, "width": 5},
            {"lower": 1, "upper": 3.3, "color": "#ABCDEF", "colorref": 0xEFCDAB, "width": 0},
        ],
        "dc": {"color": "#0000FF"},
        "default": {"colorref": 0xC0C0C0},
    }
    (tmp_path / "t.json").write_text(json.dumps(table))
    tool("colors", "--from-json", tmp_path / "t.json", "-o", tmp_path / "tool.Fig")
    pelmora.VoltageTable.from_dict(table).save(tmp_path / "py.Fig")
    assert (tmp_path / "py.Fig").read_bytes() == (tmp_path / "tool.Fig").read_bytes()


@pytest.mark.parametrize(
    "change, field",
    [
        (lambda t: t.update(extra=1), 'unknown field "extra"'),
        (lambda t: t.pop("dc"), 'needs the field "dc"'),
        (lambda t: t["ranges"][0].update(width=70000), "ranges[0].width"),
        (lambda t: t["ranges"][0].update(width=1.5), "ranges[0].width"),
        (lambda t: t["ranges"][0].update(color="red"), "ranges[0].color"),
        (lambda t: t["ranges"][0].update(colorref=1), "are not the same colour"),
        (lambda t: t["ranges"][0].update(lower="1"), "ranges[0].lower"),
        (lambda t: t["ranges"][0].update(upper=1e39), "too large for a float"),
        (lambda t: t["default"].pop("color") and t["default"].pop("colorref"), "default needs"),
    ],
)
def test_from_dict_names_the_wrong_field(examples, change, field):
    table = pelmora.VoltageTable.open(examples / "Pelmora.Fig").to_dict()
    change(table)
    with pytest.raises(ValueError, match=__import__("re").escape(field)):
        pelmora.VoltageTable.from_dict(table)


def test_damaged_files_raise_with_the_library_message(examples, tmp_path):
    good = (examples / "Pelmora.Fig").read_bytes()
    cases = {
        "empty.Fig": b"",
        "magic.Fig": b"\x00\x00\x00\x00" + good[4:],
        "short.Fig": good[:30],
        "cut-record.Fig": good[:-1],
    }
    for name, data in cases.items():
        (tmp_path / name).write_bytes(data)
    for name in [*cases, "missing.Fig", "."]:
        with pytest.raises(pelmora.Error) as raised:
            pelmora.VoltageTable.open(tmp_path / name)
        message = str(raised.value)
        # The library's own text, converted from GBK whole.
        assert message and "\ufffd" not in message, name
    with pytest.raises(pelmora.Error, match="电压颜色配置文件格式不正确"):
        pelmora.VoltageTable.open(tmp_path / "magic.Fig")


def test_a_failed_save_raises_and_leaves_the_file(examples, tmp_path):
    table = pelmora.VoltageTable.open(examples / "Pelmora.Fig")
    with pytest.raises(pelmora.Error):
        table.save(tmp_path)  # a directory
    with pytest.raises(ValueError):
        pelmora.VoltageTable().save()  # no file yet


def test_a_handler_answers_the_missing_voltage_question(examples):
    table = pelmora.VoltageTable.open(examples / "Pelmora.Fig")
    asked = []

    def handler(kv):
        asked.append(kv)
        return len(asked) == 2  # No, then Yes: the editor opens and closes at once

    table.on_missing_voltage = handler
    table.warning = 3
    # The handler gets the voltage as given, not the one decimal of the question's text.
    assert table.color(13.84) == table.default_color
    assert table.color(13.84) == table.default_color
    assert table.color(110) != table.default_color  # covered: nothing asked
    assert table.color(0.04) == table.default_color
    assert table.color(21) == table.default_color  # the countdown has run out
    assert asked == [13.84, 13.84, 0.04]
    assert table.warning == 0
    assert table.width(13.84) == 1 and table.width(110) != 1  # the width asks nothing
    assert len(asked) == 3


def test_a_handler_that_raises_reaches_the_caller(examples):
    table = pelmora.VoltageTable.open(examples / "Pelmora.Fig")
    table.on_missing_voltage = lambda kv: 1 / 0
    with pytest.raises(ZeroDivisionError):
        table.color(13.8)
    table.on_missing_voltage = None
    table.warning = 0
    assert table.color(13.8) == table.default_color
    with pytest.raises(TypeError):
        table.on_missing_voltage = 5


def test_without_a_handler_the_console_answers_no(examples, capfd):
    table = pelmora.VoltageTable.open(examples / "Pelmora.Fig")
    assert table.color(13.8) == table.default_color
    assert "电压等级 (13.8kV) 不存在，您想输入它吗？" in capfd.readouterr().err
    assert table.warning == 4


def test_tables_from_several_threads(examples):
    path = examples / "Pelmora.Fig"
    expected = pelmora.VoltageTable.open(path).to_dict()
    results, errors = [], []

    def work():
        try:
            for _ in range(20):
                t = pelmora.VoltageTable.open(path)
                t.warning = 0
                results.append((t.to_dict(), t.color(220)))
        except Exception as e:  # noqa: BLE001
            errors.append(e)

    threads = [threading.Thread(target=work) for _ in range(4)]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    assert not errors
    assert len(results) == 80
    assert all(r == (expected, results[0][1]) for r in results)
