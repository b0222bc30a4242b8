// The host's side: waits for the program's requests, makes each plug-in
// call under the exception guard and writes the reply. After a fault it
// replies with the exception and ends the process.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "plugin_binding.h"
#include "unique_handle.h"
#include "shared_channel.h"

namespace host {

// For the host's other thread, once the thread that serves requests has
// ended: replies to the call it was in, if any, that its thread ended, and
// ends the host.
void EndAfterServingThread();

class RequestLoop {
public:
    explicit RequestLoop(hostlink::SharedChannel& channel) : channel_(channel) {}
    // Serves requests until the program ends; returns the exit code.
    int Run(HANDLE program);

private:
    static void ServeGuarded(void* self);
    void Serve();
    void ServeCall(hostlink::ControlBlock& c, const char* data);
    // Copies the plug-in's blocks into the data area for the reply; they
    // are freed once the reply is sent.
    void ReplyBlocks(hostlink::ControlBlock& c, HLOCAL first, HLOCAL second);
    binding::PluginBinding* Slot(uint32_t slot) const;
    // The memory input of a call whose image the host maps itself; null
    // when it cannot be mapped or the call's input lies outside it.
    const char* ImageInput(const hostlink::ControlBlock& c);
    // Unmaps and closes the images the program has let go of.
    void CloseImages(const hostlink::ControlBlock& c, const char* data);

    hostlink::SharedChannel& channel_;
    std::vector<std::unique_ptr<binding::PluginBinding>> slots_;  // slot n is slots_[n - 1]
    // The program's images, by the handle it gave us: one view each, kept
    // until the program closes the image (a listing's calls reuse it).
    struct Image {
        base::UniqueKernelHandle mapping;
        base::UniqueView view;
    };
    std::map<uint32_t, Image> images_;
    // The plug-in's blocks of the reply being sent.
    base::UniqueLocal replied_[2];
};

}  // namespace host
