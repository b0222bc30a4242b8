// Starting a plug-in host process with fewer rights than the program.
//
// A host runs under a copy of the program's token that has lost its
// privileges and the administrators' rights, at low integrity: on Windows it
// can then neither open the program's process to write into it or start a
// thread there, nor write to the user's files or registry, except where a
// folder is labelled for that level (the folders the program gives plug-ins
// to write into). It may still read what the user may read. Every host is
// in a job that the system ends with the program however the program ends,
// and that keeps it from the user's other windows, the clipboard and the
// system's settings (where the program's own job lets it have one). The host of a plug-in's settings dialog runs with the
// user's own rights, in a job of its own without those limits: the plug-in
// writes its settings there, and its dialog belongs to one of ours.
//
// Wine (8) accepts such a token and starts the host under the program's
// own: there only the job and the handles hold.
#pragma once

#include <windows.h>

#include <string>

#include "shared_channel.h"
#include "unique_handle.h"

namespace core {

using UniqueKernelHandle = base::UniqueHandle<base::KernelHandleTraits>;

enum class HostRights {
    kRestricted,  // the plug-ins' calls
    kUser,        // a settings dialog
};

// The level restricted hosts run at.
inline constexpr char kHostIntegritySid[] = "S-1-16-4096";

// The token restricted hosts are started with; null (and the reason in
// problem) when the system refuses one.
UniqueKernelHandle MakeRestrictedHostToken(std::string* problem);

// Starts the host at path with the channel's control block and events and a
// handle of the program's process that can only be waited on, each with the
// rights the host needs and no more (it inherits nothing else), in the job
// for rights. False with the reason in problem when it could not be
// started; on success the channel is connected to it.
bool StartHostProcess(const std::string& path, HostRights rights, hostlink::SharedChannel& channel,
                      UniqueKernelHandle* process, std::string* problem);

// The folder restricted hosts get as TEMP and TMP (labelled for their level,
// see below): the user's own temporary folder is not theirs to write to.
// Empty: they keep the program's.
void SetHostTemporaryFolder(const std::string& folder);

// The descriptor of a folder a restricted host writes into: labelled for its
// level, so that its files and folders inherit the label.
SECURITY_ATTRIBUTES* HostWritableFolderAttributes();
// CreateDirectory with that descriptor.
bool CreateHostWritableFolder(const std::string& path);

}  // namespace core
