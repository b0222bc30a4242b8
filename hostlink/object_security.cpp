#include "object_security.h"

#include <sddl.h>

#include <string>

namespace hostlink {
namespace {

// The user the process runs as, as a SID string; empty when not known.
std::string UserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return {};
    char buffer[256];
    DWORD size = 0;
    std::string sid;
    if (GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size)) {
        char* text = nullptr;
        if (ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid, &text)) {
            sid = text;
            LocalFree(text);
        }
    }
    CloseHandle(token);
    return sid;
}

// S-1-3-4 (the owner's rights) takes the place of the rights an owner has
// whatever the list says (reading and changing the descriptor).
SECURITY_ATTRIBUTES* Attributes(DWORD rights) {
    const std::string user = UserSid();
    if (user.empty()) return nullptr;
    char mask[16];
    wsprintfA(mask, "0x%lx", rights);
    const std::string sddl = std::string("D:P(A;;") + mask + ";;;S-1-3-4)(A;;" + mask + ";;;" + user + ")";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr)) {
        return nullptr;
    }
    // Kept for the life of the process, like the objects made with it.
    return new SECURITY_ATTRIBUTES{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
}

}  // namespace

SECURITY_ATTRIBUTES* SharedMappingAttributes() {
    static SECURITY_ATTRIBUTES* attributes = Attributes(SECTION_QUERY | SECTION_MAP_READ | SECTION_MAP_WRITE);
    return attributes;
}

SECURITY_ATTRIBUTES* SharedEventAttributes() {
    static SECURITY_ATTRIBUTES* attributes = Attributes(SYNCHRONIZE | EVENT_MODIFY_STATE);
    return attributes;
}

}  // namespace hostlink
