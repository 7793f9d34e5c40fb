// What a voltage-colour table holds that the dialogs would refuse or set right. colors --check
// lists every finding of every check; colors --from-json writes no table with a finding that
// the dialogs refuse.
#pragma once

#include <pelmora/Pelmora.h>

#include <span>
#include <string>
#include <vector>

namespace pelmora::tool {

struct TableFinding {
    int nRange = -1;       // the range's index in the file's order; -1 for the table as a whole
    std::string field;     // the range's field it is about ("lower", "upper", "width"), or none
    std::string text;      // what is wrong, in a sentence without the range's number
    bool bRefused = false; // the dialogs refuse a table with it, rather than set it right
};
using TableFindings = std::vector<TableFinding>;

// One check: adds what it finds in the document to the findings.
using TableCheck = void (*)(const CVoltDoc& doc, TableFindings& findings);

// Limits that are not numbers, or a lower limit above the upper one (the range dialog's rule).
void CheckLimits(const CVoltDoc& doc, TableFindings& findings);
// Ranges that the dialog's overlap rule would not let in beside each other, whatever the order
// they were added in: each reaches strictly into the other. Ranges that only touch (one's
// upper limit is the other's lower) pass, as the dialog lets the higher one in after the lower.
void CheckOverlaps(const CVoltDoc& doc, TableFindings& findings);
// Widths outside 0 to g_nMaxWidth, which the range dialog does not offer.
void CheckWidths(const CVoltDoc& doc, TableFindings& findings);
// The width-order rule, over the rows as the dialog's list shows them (highest upper limit
// first, equal ones in the file's order): a row wider than the row above it. The dialog sets
// such a width right with a notice, so this finding is not refused.
void CheckWidthOrder(const CVoltDoc& doc, TableFindings& findings);

// Every check of a table, in the order colors --check runs them. A new kind of finding is one
// more check here.
std::span<const TableCheck> TableChecks();

// The findings of every check, by range (the table's own first), each range's in the order of
// the checks.
TableFindings CheckTable(const CVoltDoc& doc);

} // namespace pelmora::tool
