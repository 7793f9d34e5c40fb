// A single-line diagram as its text file describes it: elements drawn with figures of the
// symbol library, buses, connections between them, and free texts. See docs/diagram-format.md.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pelmora::diagram {

struct Point {
    int x = 0;
    int y = 0;
};

// A voltage in kV; a DC voltage takes the table's DC colour and the width of its kV.
struct Voltage {
    float fKv = 0;
    bool bDc = false;
};

// How an element names its figure.
enum class FigureBy {
    Plant,   // a plant type, looked up with the element's first voltage
    Code,    // a type code, reached through the plant type that maps onto it
    Default, // the default figure for a flag and the element's first voltage
};

struct Element {
    int nLine = 0;
    std::string id;
    FigureBy by = FigureBy::Plant;
    int nValue = 0; // plant type, type code or flag
    Point at;
    std::vector<Voltage> windings; // one per colour group
    double dAngle = 0;             // degrees, clockwise on screen
    int nTurn = 0;                 // the library's turn number, 0 to 3
    std::string label;             // UTF-8
    std::optional<Point> labelAt;  // relative to the element's position
};

struct Bus {
    int nLine = 0;
    std::string id;
    Point from, to;
    Voltage kv;
    std::string label;
};

// One end of a connection: a focus point of an element, a point on a bus, or a free point.
struct End {
    enum Kind { Focus, OnBus, Free } kind = Free;
    std::string id;
    int nIndex = 0; // focus point index, or the coordinate along the bus
    Point pt;
};

struct Connection {
    int nLine = 0;
    End from, to;
    std::vector<Point> via;
    Voltage kv;
};

struct Text {
    int nLine = 0;
    Point at;
    std::string text;
    int nSize = 12;
    int nAlign = 0; // -1 left, 0 centre, 1 right
};

// Colour groups for a figure code: the records of the figure's stream, by index, that form
// each group; the host rebuilds the stream in that order with a separator between groups.
struct Groups {
    int nLine = 0;
    int nCode = 0;
    std::vector<std::vector<int>> records;
};

struct Diagram {
    std::string title;
    int nWidth = 0;
    int nHeight = 0;
    std::string figures;       // symbol file, relative to the diagram's folder
    std::string voltageColors; // voltage-colour file, likewise
    std::vector<Groups> groups;
    std::vector<Element> elements;
    std::vector<Bus> buses;
    std::vector<Connection> connections;
    std::vector<Text> texts;

    const Element* FindElement(std::string_view id) const;
    const Bus* FindBus(std::string_view id) const;
};

struct Error {
    int nLine = 0; // 0: the file as a whole
    std::string message;
};

// Parses the text of a diagram file (UTF-8). Nullopt, with the first error, when it is damaged.
std::optional<Diagram> ParseDiagram(std::string_view text, Error& error);

// Reads and parses a file; errors come as "FILE:LINE: message".
std::optional<Diagram> ReadDiagramFile(const std::string& path, std::string& error);

// "FILE:LINE: message", or "FILE: message" for an error of the whole file.
std::string FormatError(const std::string& path, const Error& error);

} // namespace pelmora::diagram
