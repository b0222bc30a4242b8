// The security of the objects the program shares with its plug-in hosts.
// They have no names, so only a holder of a handle reaches them; their
// descriptors make sure that such a holder (a plug-in in a host) cannot
// duplicate its handle into one with more rights than it was handed, nor
// change the descriptor: the user's own rights, and the owner's, are only
// those the hand-over needs.
#pragma once

#include <windows.h>

namespace hostlink {

// For CreateFileMapping and CreateEvent; null when no descriptor could be
// made (the object then gets the default one, and the call still works).
SECURITY_ATTRIBUTES* SharedMappingAttributes();
SECURITY_ATTRIBUTES* SharedEventAttributes();

}  // namespace hostlink
