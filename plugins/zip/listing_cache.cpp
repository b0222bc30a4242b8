#include "listing_cache.h"

#include <list>
#include <utility>

namespace axzip {
namespace {

// A host works on one archive at a time, now and then a second one (a
// nested archive, a copy): a few are enough, and the limit on memory keeps
// a 32-bit host's address space for its own use.
constexpr size_t kMaxListings = 4;
constexpr size_t kMaxFootprint = 64u << 20;

struct Kept {
    FileVersion version;
    std::shared_ptr<const Listing> listing;
};

// Newest first. Calls may come from several threads; a listing handed out
// stays alive with its holder after it has left the list.
std::mutex g_lock;
std::list<Kept> g_kept;

}  // namespace

const HeaderIndex& Listing::Headers() const {
    std::call_once(headersBuilt_, [this] { headers_ = std::make_unique<HeaderIndex>(directory); });
    return *headers_;
}

const NameIndex& Listing::Names() const {
    std::call_once(namesBuilt_, [this] { names_ = std::make_unique<NameIndex>(directory); });
    return *names_;
}

const NameIndexW& Listing::WideNames() const {
    std::call_once(wideNamesBuilt_, [this] { wideNames_ = std::make_unique<NameIndexW>(directory); });
    return *wideNames_;
}

size_t Listing::Footprint() const {
    // Every index counts, built or not: the calls of one kind build one or two.
    constexpr size_t kIndexBytesPerEntry = 3 * (sizeof(uint64_t) + sizeof(size_t));
    return sizeof(*this) + directory.bytes.capacity() +
           directory.entries.capacity() * (sizeof(CentralEntry) + kIndexBytesPerEntry);
}

std::shared_ptr<const Listing> FindListing(const FileVersion& version) {
    std::lock_guard<std::mutex> hold(g_lock);
    for (auto it = g_kept.begin(); it != g_kept.end(); ++it) {
        if (it->version != version) continue;
        g_kept.splice(g_kept.begin(), g_kept, it);
        return it->listing;
    }
    return nullptr;
}

void KeepListing(const FileVersion& version, std::shared_ptr<const Listing> listing) {
    const size_t footprint = listing->Footprint();
    if (footprint > kMaxFootprint) return;
    std::lock_guard<std::mutex> hold(g_lock);
    // Another version of the same archive is out of date now.
    for (auto it = g_kept.begin(); it != g_kept.end();) {
        const bool sameArchive =
            it->version.fullPath == version.fullPath && it->version.archiveStart == version.archiveStart;
        it = sameArchive ? g_kept.erase(it) : std::next(it);
    }
    g_kept.push_front(Kept{version, std::move(listing)});
    size_t total = 0;
    size_t count = 0;
    for (auto it = g_kept.begin(); it != g_kept.end();) {
        const size_t more = it->listing->Footprint();
        if (count == kMaxListings || more > kMaxFootprint - total) {
            it = g_kept.erase(it);
            continue;
        }
        total += more;
        ++count;
        ++it;
    }
}

}  // namespace axzip
