/*
 * Calls a plug-in's two picture functions on a file and keeps the outcome as plain data, which can
 * be flattened to a byte string and read back. Writing and reading must name the same nine
 * integers in the same order, followed by the two blocks, each behind its length. Integers are in
 * the machine's own byte order.
 */
#include "decoding_record.h"

#include <windows.h>

#include <cstring>

namespace codec_test {
namespace {

// Frees the handle once copied; a null one, as after a failed decode, gives an empty string.
std::string Copy(HLOCAL handle) {
    if (!handle) return {};
    const void* p = LocalLock(handle);
    std::string bytes(static_cast<const char*>(p), LocalSize(handle));
    LocalUnlock(handle);
    LocalFree(handle);
    return bytes;
}

void PutInt(std::string& out, int32_t value) { out.append(reinterpret_cast<const char*>(&value), 4); }

void PutBlock(std::string& out, const std::string& block) {
    PutInt(out, static_cast<int32_t>(block.size()));
    out += block;
}

class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    bool Int(int32_t& value) {
        // The position never passes the end, so this unsigned subtraction cannot wrap.
        if (bytes_.size() - at_ < 4) return false;
        std::memcpy(&value, bytes_.data() + at_, 4);
        at_ += 4;
        return true;
    }
    bool Block(std::string& block) {
        int32_t size = 0;
        // Reading the length first moves the position, so the rest is measured after it: "abc"
        // takes 4 + 3 bytes.
        if (!Int(size) || size < 0 || bytes_.size() - at_ < static_cast<size_t>(size)) return false;
        block.assign(bytes_, at_, static_cast<size_t>(size));
        at_ += static_cast<size_t>(size);
        return true;
    }
    bool AtEnd() const { return at_ == bytes_.size(); }

private:
    // A reference: the string must outlive the reader.
    const std::string& bytes_;
    size_t at_ = 0;
};

}  // namespace

Decoding DecodeWith(susie::GetPictureInfoFn getPictureInfo, susie::GetPictureFn getPicture,
                    const std::string& path) {
    Decoding d;
    // Zeroed, so fields the call leaves alone read as 0.
    susie::PictureInfoRecord record = {};
    d.infoResult = getPictureInfo(path.c_str(), 0, 0, &record);
    d.left = record.left;
    d.top = record.top;
    d.width = record.width;
    d.height = record.height;
    d.xDensity = record.x_density;
    d.yDensity = record.y_density;
    d.colorDepth = record.colorDepth;
    if (record.hInfo) LocalFree(record.hInfo);
    HLOCAL info = nullptr, bits = nullptr;
    d.result = getPicture(path.c_str(), 0, 0, &info, &bits, nullptr, 0);
    d.info = Copy(info);
    d.bits = Copy(bits);
    return d;
}

std::string Serialize(const Decoding& d) {
    std::string out;
    for (const int32_t value : {d.infoResult, d.left, d.top, d.width, d.height, d.xDensity, d.yDensity,
                                d.colorDepth, d.result})
        PutInt(out, value);
    PutBlock(out, d.info);
    PutBlock(out, d.bits);
    return out;
}

// On false, d may be partly filled. Bytes left over also fail: with two empty blocks exactly 9 * 4
// + 2 * 4 = 44 are accepted.
bool Parse(const std::string& bytes, Decoding& d) {
    Reader reader(bytes);
    for (int32_t* value : {&d.infoResult, &d.left, &d.top, &d.width, &d.height, &d.xDensity, &d.yDensity,
                           &d.colorDepth, &d.result})
        if (!reader.Int(*value)) return false;
    return reader.Block(d.info) && reader.Block(d.bits) && reader.AtEnd();
}

}  // namespace codec_test
