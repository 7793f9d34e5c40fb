#include "Commands.h"

#include "platform/Gbk.h"

namespace pelmora::tool {

CString PathArgument(const std::string& utf8) {
    return CString(Utf8ToGbk(utf8).value_or(utf8));
}

} // namespace pelmora::tool
