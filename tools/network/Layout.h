// Where each bus of a case is drawn: laid out by Graphviz in-process (neato for small
// networks, sfdp for large ones), or taken from a file of positions a utility already has.
#pragma once

#include "Case.h"

#include <optional>
#include <string>
#include <vector>

namespace pelmora::network {

struct Point {
    int x = 0;
    int y = 0;
};

enum class Engine { Auto, Neato, Sfdp };

// The engine that Auto picks for a case.
Engine EngineFor(const Case& c);

// A position for every bus, in drawing units, y downward. Buses that transformers join (one
// substation) are laid out as one node and placed around its centre, highest voltage on top;
// parallel branches are one edge. The same case gives the same positions every time.
std::optional<std::vector<Point>> LayOut(const Case& c, Engine engine, std::string& error);

// Graphviz's own layout of the case's plain graph, every bus a node and every branch an edge,
// with the same engine: the baseline of the benchmark. False when Graphviz fails.
bool LayOutPlainGraph(const Case& c, Engine engine);

// A layout file: "bus,x,y" rows (a header row of those names may come first), one per bus of
// the case, in drawing units with y downward; '#' starts a comment line. Errors come as
// "FILE:LINE: message".
std::optional<std::vector<Point>> ReadLayoutFile(const std::string& path, const Case& c,
                                                 std::string& error);
// Writes every bus's position, replacing the file only once all of it is written.
bool WriteLayoutFile(const std::string& path, const Case& c, const std::vector<Point>& at,
                     std::string& error);

} // namespace pelmora::network
