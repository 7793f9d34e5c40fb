# Lists the dynamic symbols the module defines: fails on any outside its boundary and on any
# member of the boundary that is not there.
execute_process(COMMAND nm -D --defined-only -C ${LIBRARY} OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${out}")
set(bad "")
set(boundary "CVoltageArray|CVoltDoc|CFigureHeader|CFigure")
foreach(line IN LISTS lines)
    if(line STREQUAL "")
        continue()
    endif()
    string(REGEX REPLACE "^[0-9a-f]+ [A-Za-z] " "" sym "${line}")
    # Instances of the standard library's templates are the library's own business, and the
    # sanitizers add markers of their own.
    if(sym MATCHES "^(std::|__gnu_cxx::|void std::|_init$|_fini$|__bss_start$|_edata$|_end$|__odr_asan|__asan|__ubsan|__sanitizer)")
        continue()
    endif()
    if(sym MATCHES "^((typeinfo|typeinfo name|vtable) for )?(${boundary})(::|$)")
        continue()
    endif()
    if(sym MATCHES "^[A-Za-z_:<>, *&]+ (${boundary})::")
        continue()
    endif()
    list(APPEND bad "${sym}")
endforeach()
# Every member of the boundary is there, data included.
set(required
    "CVoltageArray::CVoltageArray()" "CVoltageArray::~CVoltageArray()"
    "CVoltageArray::Find(CVoltage*)" "CVoltageArray::FindVoltage(float)"
    "CVoltageArray::FindVoltage(float, float, CVoltage*)" "vtable for CVoltageArray"
    "CVoltDoc::CVoltDoc()" "CVoltDoc::~CVoltDoc()" "CVoltDoc::CreateObject()"
    "CVoltDoc::GetRuntimeClass() const" "CVoltDoc::_GetBaseClass()" "CVoltDoc::classCVoltDoc"
    "CVoltDoc::messageMap" "CVoltDoc::_messageEntries" "CVoltDoc::GetMessageMap() const"
    "CVoltDoc::_GetBaseMessageMap()" "CVoltDoc::OnNewDocument()" "CVoltDoc::DeleteContents()"
    "CVoltDoc::Serialize(CArchive&)" "CVoltDoc::ShowVoltages()" "CVoltDoc::SaveVoltDoc()"
    "CVoltDoc::GetDefFileName()" "CVoltDoc::GetDCColor()" "CVoltDoc::GetVoltageColor(float)"
    "CVoltDoc::GetVoltageWidth(float)" "CVoltDoc::IsColorVolt()" "CVoltDoc::SetColorVolt(int)"
    "CVoltDoc::IsWarning()" "CVoltDoc::SetWarning(int)" "CVoltDoc::c_FileType" "vtable for CVoltDoc"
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
    "CFigure::Draw(CDC*, CPoint&, unsigned int*, int, int)" "vtable for CFigure")
foreach(name IN LISTS required)
    string(FIND "${out}" " ${name}\n" at)
    if(at EQUAL -1)
        list(APPEND bad "missing: ${name}")
    endif()
endforeach()
if(bad)
    string(REPLACE ";" "\n  " bad "${bad}")
    message(FATAL_ERROR "exported outside the boundary, or missing from it:\n  ${bad}")
endif()
message("exports: ok")
