// A power-flow case as a MATPOWER case file (version 2) gives it: the buses, generators and
// branches that a network diagram draws, with the line of the file each came from.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pelmora::network {

struct Bus {
    int nLine = 0;
    int nNumber = 0;         // the file's bus number: positive, not necessarily dense or sorted
    int nType = 1;           // 1 load, 2 generator, 3 reference, 4 isolated
    double dPd = 0, dQd = 0; // demand, MW and MVAr
    double dBs = 0;          // shunt susceptance, MVAr at 1 p.u.
    int nArea = 0;
    float fBaseKv = 0; // 0 when the file gives none
    std::string name;  // from mpc.bus_name, when the file has it

    bool HasLoad() const { return dPd != 0 || dQd != 0; }
};

struct Generator {
    int nLine = 0;
    int nBus = 0;    // the file's bus number
    size_t iBus = 0; // index into Case::buses
    double dPg = 0;
    bool bInService = true;
};

struct Branch {
    int nLine = 0;
    int nFrom = 0, nTo = 0;    // the file's bus numbers
    size_t iFrom = 0, iTo = 0; // indices into Case::buses
    double dTap = 0;           // 0 for a line
    double dShift = 0;         // degrees
    bool bInService = true;
};

struct Case {
    std::string name;  // the function's name, "case118"
    std::string title; // the first line of the header's comment, when there is one
    double dBaseMva = 100;
    std::vector<Bus> buses;
    std::vector<Generator> generators;
    std::vector<Branch> branches;

    // The index of a bus by its number, or nullopt.
    std::optional<size_t> FindBus(int nNumber) const;
    // A branch is a transformer when its ends have different base voltages, or its tap is
    // other than 0 and 1, or it shifts the phase. Files that write a tap of 1 on every line
    // are read right by the first rule.
    bool IsTransformer(const Branch& b) const;

    std::unordered_map<int, size_t> index; // bus number -> index into buses
};

struct Error {
    int nLine = 0; // 0: the file as a whole
    std::string message;
};

// Parses the text of a case file. Nullopt, with the first error, when it is damaged.
std::optional<Case> ParseCase(std::string_view text, Error& error);

// Reads and parses a file (a UTF-8 path) through the framework's file layer; errors come as
// "FILE:LINE: message" or "FILE: message".
std::optional<Case> ReadCaseFile(const std::string& path, std::string& error);

std::string FormatError(const std::string& path, const Error& error);

} // namespace pelmora::network
