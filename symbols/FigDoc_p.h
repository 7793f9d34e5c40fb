// CFigDoc: the transient document through which CFigure::OpenFigureFile reads a symbol file.
#pragma once

#include "platform/Document.h"
#include "platform/File.h"

class CFigDoc : public CDocument {
    DECLARE_DYNCREATE(CFigDoc)
public:
    CFigDoc() = default;
    ~CFigDoc() override = default;

    // Opens the symbol file and loads its figures into the registry. FALSE when the file
    // could not be opened or an exception ended the reading, each reported to the user.
    BOOL OnOpenDocument(const char* lpszPathName) override;
    // The file is read by LoadFigures alone.
    void Serialize(CArchive& ar) override;

    // Reads the open file to its end and builds its figures; the path goes into the summary
    // and becomes the stored path of the symbol file after a clean load.
    void LoadFigures(CStdioFile* pFile, const char* lpszPathName);
    // The next token of the line from the cursor on, moving the cursor past it; empty at the
    // end of the line.
    CString NextToken(char* lpszLine, int& nCursor);

    // TRUE asks for the summary box at the end of a clean load.
    BOOL m_bShowMessage = FALSE;

protected:
    DECLARE_MESSAGE_MAP()

private:
    // The file that OnOpenDocument opened in text mode and hands to LoadFigures, which then
    // reads it in blocks and cuts the reads itself, as ReadString would cut them.
    CStdioFile* m_pTextFile = nullptr;
};
