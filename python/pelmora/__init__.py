"""Voltage-colour tables, symbol libraries and their pictures, from Python.

    import pelmora
    table = pelmora.VoltageTable.open("Pelmora.Fig")
    table.color(110)                      # '#RRGGBB'
    symbols = pelmora.Symbols.open("Figure.TXT")
    symbols.find(61).render(scale=4)      # a NumPy array, height x width x 4

Loading and drawing release the GIL. The library keeps one UI backend and one figure
registry per process; the module takes a lock around every call that reaches them, so
objects may be used from several threads.
"""

from ._pelmora import (  # noqa: F401
    Error,
    Figure,
    Picture,
    Symbols,
    VoltageRange,
    VoltageTable,
    __version__,
    diagram,
    network,
)

__all__ = [
    "Error",
    "Figure",
    "Picture",
    "Symbols",
    "VoltageRange",
    "VoltageTable",
    "diagram",
    "network",
]


def _render(self, angle=0.0, turn=None, colors=None, scale=1, style="exact", background="#FFFFFF"):
    """The figure's pixels as a NumPy array (height x width x 4, RGBA, uint8).

    Laid out as ``pelmora render --code`` lays it out: the turned rectangle with a margin
    of 4 units, ``scale`` pixels a unit. ``angle`` is in radians; ``turn`` (0 to 3) turns by
    half turns instead. ``colors`` is one colour or one per colour group ('#RRGGBB' or a
    COLORREF int), black by default. ``style`` is "exact" (the original pixels) or "smooth".
    """
    return self.picture(angle, turn, colors, scale, style, background).image()


def _png(self, angle=0.0, turn=None, colors=None, scale=1, style="exact", background="#FFFFFF"):
    """The figure as PNG bytes; the arguments as for render()."""
    return self.picture(angle, turn, colors, scale, style, background).png()


def _svg(self, angle=0.0, turn=None, colors=None, scale=1, background="#FFFFFF"):
    """The figure as SVG text, with vector shapes; the arguments as for render()."""
    return self.picture(angle, turn, colors, scale, "smooth", background).svg().decode("utf-8")


Figure.render = _render
Figure.png = _png
Figure.svg = _svg
Figure._repr_png_ = lambda self: self.png(scale=4)
Figure._repr_svg_ = lambda self: self.svg(scale=4)
