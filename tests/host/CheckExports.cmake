# Lists the dynamic symbols the module defines: each member of its boundary must be there, and
# nothing else: no other private member, no other class's type information, no instance of a
# template.
execute_process(COMMAND nm -D --defined-only -C ${LIBRARY} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
# The boundary, member by member; module/Pelmora.map exports the same list.
set(boundary
    "CVoltageArray::CVoltageArray()" "CVoltageArray::~CVoltageArray()"
    "CVoltageArray::Find(CVoltage*)" "CVoltageArray::FindVoltage(float)"
    "CVoltageArray::FindVoltage(float, float, CVoltage*)" "vtable for CVoltageArray"
    "typeinfo for CVoltageArray" "typeinfo name for CVoltageArray"
    "CVoltDoc::CVoltDoc()" "CVoltDoc::~CVoltDoc()" "CVoltDoc::CreateObject()"
    "CVoltDoc::GetRuntimeClass() const" "CVoltDoc::_GetBaseClass()" "CVoltDoc::classCVoltDoc"
    "CVoltDoc::messageMap" "CVoltDoc::_messageEntries" "CVoltDoc::GetMessageMap() const"
    "CVoltDoc::_GetBaseMessageMap()" "CVoltDoc::OnNewDocument()" "CVoltDoc::DeleteContents()"
    "CVoltDoc::Serialize(CArchive&)" "CVoltDoc::ShowVoltages()" "CVoltDoc::SaveVoltDoc()"
    "CVoltDoc::GetDefFileName()" "CVoltDoc::GetDCColor()" "CVoltDoc::GetVoltageColor(float)"
    "CVoltDoc::GetVoltageWidth(float)" "CVoltDoc::IsColorVolt()" "CVoltDoc::SetColorVolt(int)"
    "CVoltDoc::IsWarning()" "CVoltDoc::SetWarning(int)" "CVoltDoc::c_FileType" "vtable for CVoltDoc"
    "typeinfo for CVoltDoc" "typeinfo name for CVoltDoc"
    "CFigureHeader::CFigureHeader()" "CFigureHeader::CFigureHeader(CFigureHeader const&)"
    "CFigureHeader::operator=(CFigureHeader const&)" "CFigureHeader::~CFigureHeader()"
    "CFigure::CFigure(unsigned short, char const*, CRect&, int)" "CFigure::~CFigure()"
    "CFigure::GetData()" "CFigure::GetBlockName()" "CFigure::GetFigureRect()"
    "CFigure::SetFocusPoint(int, int, int)" "CFigure::GetFocus(int)" "CFigure::RemoveAllFigures()"
    "CFigure::GetFigureCount()" "CFigure::GetFileName()" "CFigure::SetFileName(char const*)"
    "CFigure::GetDefFileName()" "CFigure::c_szDefFileName" "CFigure::c_shapes"
    "CFigure::c_sPathName" "CFigure::OpenFigureFile(char const*, int)"
    "CFigure::FindFigure(unsigned short, float)" "CFigure::GetDefPlantType(int, float)"
    "CFigure::GetDefaultFigure(int, float)" "CFigure::Draw(CDC*, CPoint&, unsigned int, double)"
    "CFigure::Draw(CDC*, CPoint&, unsigned int*, int, double)"
    "CFigure::Draw(CDC*, CPoint&, unsigned int*, int, int)" "vtable for CFigure"
    "typeinfo for CFigure" "typeinfo name for CFigure"
    # Called by the inline colour query and figure lookup of the installed headers.
    "CVoltDoc::AskForMissing(float)" "CFigure::FindByVoltage(float)")
string(REPLACE "\n" ";" lines "${out}")
set(bad "")
set(found "")
foreach(line IN LISTS lines)
    if(line STREQUAL "")
        continue()
    endif()
    string(REGEX REPLACE "^[0-9a-f]+ [A-Za-z] " "" sym "${line}")
    # The linker's own markers, and the sanitizers' when they are built in.
    if(sym MATCHES "^(_init|_fini|__bss_start|_edata|_end)$|^(__odr_asan|__asan|__ubsan|__sanitizer)")
        continue()
    endif()
    list(FIND boundary "${sym}" at)
    if(at EQUAL -1)
        list(APPEND bad "${sym}")
    else()
        list(APPEND found "${sym}")
    endif()
endforeach()
foreach(name IN LISTS boundary)
    list(FIND found "${name}" at)
    if(at EQUAL -1)
        list(APPEND bad "missing: ${name}")
    endif()
endforeach()
if(bad)
    string(REPLACE ";" "\n  " bad "${bad}")
    message(FATAL_ERROR "exported outside the boundary, or missing from it:\n  ${bad}")
endif()
message("exports: ok")
