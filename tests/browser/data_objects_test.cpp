// The OLE objects of a drag: what the data object answers for which
// request, rendering on request, the format enumerator's cursor, how the
// drop source ends a drag, who releases what, and the file list block.
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "data_object.h"
#include "data_source.h"
#include "drop_source.h"
#include "enum_format_etc.h"
#include "file_list_block.h"
#include "unique_handle.h"

namespace {

// Calls the drag-and-drop objects through their COM methods and checks results, contents and
// reference counts. A test stores or offers a format, asks for it with a FORMATETC and gets a
// STGMEDIUM that it must release itself. Small counting classes stand at the edges, as medium
// owner, renderer and drop source, so that ownership and the number of calls become visible. One
// test runs the real drag loop and needs OLE initialized; the last checks the bytes of a file list
// block.
const CLIPFORMAT kText = CF_TEXT;

// The zero byte is copied too, because TextOf reads up to it. The block is returned unlocked, and
// whoever receives it has to free it.
HGLOBAL GlobalText(const std::string& text) {
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::memcpy(GlobalLock(block), text.c_str(), text.size() + 1);
    GlobalUnlock(block);
    return block;
}

// A block that cannot be locked gives a text no test expects, so the comparison fails instead of
// reading through null.
std::string TextOf(HGLOBAL block) {
    base::GlobalLock<char> text(block);
    return text ? std::string(text.get()) : "(not lockable)";
}

// No target device and lindex -1, meaning the whole content: the defaults make the plain request,
// and a test changes the one part it is about.
FORMATETC Format(CLIPFORMAT cf, DWORD tymed = TYMED_HGLOBAL, DWORD aspect = DVASPECT_CONTENT) {
    return FORMATETC{cf, nullptr, aspect, -1, tymed};
}

// An object whose releases are counted: as pUnkForRelease of a medium, it
// shows when the medium is released.
struct CountedUnknown : IUnknown {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count; }
    ULONG STDMETHODCALLTYPE Release() override { return --count; }
    // The 1 is the reference handed over with the medium. The test adds none, so 1 means the
    // medium is still held and 0 that it was released once.
    LONG count = 1;
};

// A data source whose renderers answer as told and count their calls.
class RenderingSource : public Dovra::CDataSource {
public:
    bool RenderGlobal(const FORMATETC& format, HGLOBAL& out) override {
        // Counted before the decision, so a refused request shows in the count too.
        ++globalCalls;
        if (!globalAnswers || format.cfFormat != kText) return false;
        // The call's number goes into the text, which tells a fresh rendering from a repeated old
        // one.
        out = GlobalText("rendered " + std::to_string(globalCalls));
        return true;
    }
    bool RenderStream(const FORMATETC&, IStream*& out) override {
        ++streamCalls;
        if (!streamAnswers) return false;
        // TRUE makes the stream free its memory at its last release, so releasing the medium is
        // enough.
        return SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &out));
    }
    bool globalAnswers = true;
    bool streamAnswers = true;
    int globalCalls = 0;
    int streamCalls = 0;
};

TEST(DataObject, AnswersEachRequestByTheStoredFormatsTymedAspectAndClipboardFormat) {
    Dovra::CDataSource source;
    ASSERT_EQ(source.StoreGlobal(kText, GlobalText("stored")), S_OK);
    const CLIPFORMAT other = CF_HDROP;
    struct Case {
        const char* what;
        FORMATETC request;
        HRESULT getData;
        HRESULT queryGetData;
    };
    // Each failing request differs from the stored format in one field. GetData is expected to
    // give the same DV_E_FORMATETC for all three, QueryGetData to name the field that differs.
    const Case cases[] = {
        {"the stored format", Format(kText), S_OK, S_OK},
        {"among other media", Format(kText, TYMED_HGLOBAL | TYMED_ISTREAM), S_OK, S_OK},
        {"another clipboard format", Format(other), DV_E_FORMATETC, DV_E_CLIPFORMAT},
        {"another medium", Format(kText, TYMED_ISTREAM), DV_E_FORMATETC, DV_E_TYMED},
        {"the icon aspect", Format(kText, TYMED_HGLOBAL, DVASPECT_ICON), DV_E_FORMATETC, DV_E_DVASPECT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FORMATETC request = c.request;
        STGMEDIUM medium{};
        EXPECT_EQ(source.GetData(&request, &medium), c.getData);
        if (c.getData == S_OK) {
            EXPECT_EQ(medium.tymed, DWORD{TYMED_HGLOBAL});
            EXPECT_EQ(TextOf(medium.hGlobal), "stored");
            ReleaseStgMedium(&medium);
        } else {
            // The medium was zeroed before the call, so a failed request must not leave a handle
            // in it.
            EXPECT_EQ(medium.hGlobal, nullptr);
        }
        EXPECT_EQ(source.QueryGetData(&request), c.queryGetData);
    }
    FORMATETC request = Format(kText);
    STGMEDIUM medium{};
    EXPECT_EQ(source.GetData(nullptr, &medium), E_INVALIDARG);
    EXPECT_EQ(source.GetData(&request, nullptr), E_INVALIDARG);
    EXPECT_EQ(source.QueryGetData(nullptr), E_INVALIDARG);
    EXPECT_EQ(source.GetDataHere(&request, &medium), E_NOTIMPL);

    Dovra::CDataSource empty;
    // With no format at all the expected answer is DV_E_TYMED, the same code as for a wrong
    // medium.
    EXPECT_EQ(empty.QueryGetData(&request), DV_E_TYMED);
}

TEST(DataObject, EveryRequestGetsACopyOfItsOwnAndTheStoredMediumIsReleasedWithTheObject) {
    CountedUnknown owner;
    {
        // Made with new because its last Release destroys it. The count starts at 0: this AddRef
        // makes it 1, and the Release at the end brings it back to 0.
        auto* object = new CIDataObject;
        object->AddRef();
        FORMATETC format = Format(kText);
        // Kept as a copy: the caller still owns and frees its medium.
        STGMEDIUM given{};
        given.tymed = TYMED_HGLOBAL;
        given.hGlobal = GlobalText("given");
        ASSERT_EQ(object->SetData(&format, &given, FALSE), S_OK);
        // Freed before the first GetData, so the "given" read below has to come from the object's
        // own copy.
        GlobalFree(given.hGlobal);
        // Taken over, with an owner that is told when it is released.
        FORMATETC second = Format(kText);
        STGMEDIUM takenOver{};
        takenOver.tymed = TYMED_HGLOBAL;
        takenOver.hGlobal = GlobalText("taken over");
        takenOver.pUnkForRelease = &owner;
        ASSERT_EQ(object->SetData(&second, &takenOver, TRUE), S_OK);

        // The same format again is added after the first: the first answers.
        STGMEDIUM one{}, two{};
        ASSERT_EQ(object->GetData(&format, &one), S_OK);
        ASSERT_EQ(object->GetData(&format, &two), S_OK);
        // Two different blocks: releasing the first must leave the second readable, which is
        // checked right after.
        EXPECT_NE(one.hGlobal, two.hGlobal);
        EXPECT_EQ(TextOf(one.hGlobal), "given");
        ReleaseStgMedium(&one);
        EXPECT_EQ(TextOf(two.hGlobal), "given");
        ReleaseStgMedium(&two);

        IEnumFORMATETC* formats = nullptr;
        ASSERT_EQ(object->EnumFormatEtc(DATADIR_GET, &formats), S_OK);
        FORMATETC listed[3] = {};
        ULONG fetched = 0;
        // Three are asked for and two exist, hence S_FALSE with 2 fetched. The repeated format is
        // listed twice, not merged.
        EXPECT_EQ(formats->Next(3, listed, &fetched), S_FALSE);
        EXPECT_EQ(fetched, 2u);
        formats->Release();

        // Still 1 after the requests and the enumeration: none of them may release the stored
        // medium.
        EXPECT_EQ(owner.count, 1);
        EXPECT_EQ(object->Release(), 0u);
    }
    // The data object went at its last reference, and with it the medium
    // it had taken over: through the medium's owner.
    EXPECT_EQ(owner.count, 0);
}

TEST(DataObject, AFormatOfferedWithoutDataIsRenderedOnEveryRequest) {
    RenderingSource source;
    ASSERT_EQ(source.OfferDelayed(kText), S_OK);
    FORMATETC request = Format(kText);
    // Answered from the offer alone. No renderer runs for it, or the first text below would not be
    // "rendered 1".
    EXPECT_EQ(source.QueryGetData(&request), S_OK);
    for (int i = 1; i <= 2; ++i) {
        STGMEDIUM medium{};
        ASSERT_EQ(source.GetData(&request, &medium), S_OK);
        EXPECT_EQ(medium.tymed, DWORD{TYMED_HGLOBAL});
        // No separate owner: ReleaseStgMedium frees the block itself, so the rendered memory
        // passes to the receiver.
        EXPECT_EQ(medium.pUnkForRelease, nullptr);
        EXPECT_EQ(TextOf(medium.hGlobal), "rendered " + std::to_string(i));
        ReleaseStgMedium(&medium);
    }
    EXPECT_EQ(source.globalCalls, 2);

    // The format stays offered, but its renderer now refuses. It is still asked, which makes the
    // third call, and the refusal reaches the caller as DV_E_FORMATETC.
    source.globalAnswers = false;
    STGMEDIUM medium{};
    EXPECT_EQ(source.GetData(&request, &medium), DV_E_FORMATETC);
    EXPECT_EQ(source.globalCalls, 3);
    EXPECT_EQ(medium.hGlobal, nullptr);
}

TEST(DataObject, RenderingGivesGlobalMemoryFirstAndAStreamWhereTheRequestAllowsIt) {
    struct Case {
        const char* what;
        DWORD offered, requested;
        bool globalAnswers;
        HRESULT result;
        DWORD tymed;
        int globalCalls, streamCalls;
    };
    const DWORD both = TYMED_HGLOBAL | TYMED_ISTREAM;
    // The last two numbers are the calls of each renderer. In the second case memory is tried once
    // and refused, then the stream once: 1, 1. In the last one the offered and requested media
    // have nothing in common, so neither renderer is asked: 0, 0.
    const Case cases[] = {
        {"either: memory", both, both, true, S_OK, TYMED_HGLOBAL, 1, 0},
        {"either, no memory: a stream", both, both, false, S_OK, TYMED_ISTREAM, 1, 1},
        {"a stream only", both, TYMED_ISTREAM, true, S_OK, TYMED_ISTREAM, 0, 1},
        {"memory only, none", both, TYMED_HGLOBAL, false, DV_E_FORMATETC, TYMED_NULL, 1, 0},
        {"a medium not offered", TYMED_HGLOBAL, TYMED_ISTREAM, true, DV_E_FORMATETC, TYMED_NULL, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new source for each case, so the call counts start at 0.
        RenderingSource source;
        source.globalAnswers = c.globalAnswers;
        FORMATETC offered = Format(kText, c.offered);
        ASSERT_EQ(source.OfferDelayed(kText, &offered), S_OK);
        FORMATETC request = Format(kText, c.requested);
        STGMEDIUM medium{};
        EXPECT_EQ(source.GetData(&request, &medium), c.result);
        EXPECT_EQ(medium.tymed, c.tymed);
        EXPECT_EQ(source.globalCalls, c.globalCalls);
        EXPECT_EQ(source.streamCalls, c.streamCalls);
        // A failed request leaves TYMED_NULL and nothing to release.
        if (c.result == S_OK) ReleaseStgMedium(&medium);
    }
}

TEST(DataObject, QueryInterfaceAndCountsOfTheStackSource) {
    Dovra::CDataSource source;
    IDataObject* data = nullptr;
    ASSERT_EQ(source.QueryInterface(IID_IDataObject, reinterpret_cast<void**>(&data)), S_OK);
    EXPECT_EQ(data, static_cast<IDataObject*>(&source));
    IUnknown* unknown = nullptr;
    ASSERT_EQ(source.QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    // Not null beforehand, so the check below shows that a refused interface clears the pointer.
    void* other = &source;
    EXPECT_EQ(source.QueryInterface(IID_IDropTarget, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    // Counts down to 0 and below without destroying what lives on the stack.
    EXPECT_EQ(source.Release(), 1u);
    EXPECT_EQ(source.Release(), 0u);
    EXPECT_EQ(source.AddRef(), 1u);
    EXPECT_EQ(source.Release(), 0u);

    FORMATETC in = Format(kText), out{};
    EXPECT_EQ(source.GetCanonicalFormatEtc(&in, nullptr), E_INVALIDARG);
    // A success code: the output describes the same format as the input, with no target device.
    EXPECT_EQ(source.GetCanonicalFormatEtc(&in, &out), DATA_S_SAMEFORMATETC);
    EXPECT_EQ(out.ptd, nullptr);
    DWORD connection = 0;
    IEnumSTATDATA* advises = nullptr;
    EXPECT_EQ(source.DAdvise(&in, 0, nullptr, &connection), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(source.EnumDAdvise(&advises), OLE_E_ADVISENOTSUPPORTED);
    EXPECT_EQ(source.DUnadvise(connection), E_NOTIMPL);
}

TEST(FormatEnumerator, HandsOutASnapshotOfTheFormatsFromItsCursor) {
    Dovra::CDataSource source;
    // A made-up address that is never followed; it shows that the refused direction sets the
    // pointer to null.
    IEnumFORMATETC* formats = reinterpret_cast<IEnumFORMATETC*>(1);
    EXPECT_EQ(source.EnumFormatEtc(DATADIR_SET, &formats), E_NOTIMPL);
    EXPECT_EQ(formats, nullptr);
    EXPECT_EQ(source.EnumFormatEtc(DATADIR_GET, nullptr), E_POINTER);

    ASSERT_EQ(source.OfferDelayed(kText), S_OK);
    ASSERT_EQ(source.EnumFormatEtc(DATADIR_GET, &formats), S_OK);
    // Formats stored later do not show in it.
    ASSERT_EQ(source.OfferDelayed(CF_HDROP), S_OK);

    // Skipping past the end leaves the cursor where it was.
    EXPECT_EQ(formats->Skip(2), S_FALSE);
    FORMATETC got[2] = {};
    // 99 cannot be a real result here, so the 0 below must have been written by Next.
    ULONG fetched = 99;
    EXPECT_EQ(formats->Next(0, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(formats->Next(2, got, nullptr), S_FALSE);  // without fetched, one at a time
    EXPECT_EQ(formats->Next(1, got, nullptr), S_OK);
    EXPECT_EQ(got[0].cfFormat, kText);
    EXPECT_EQ(got[0].lindex, -1);
    EXPECT_EQ(formats->Next(1, got, &fetched), S_FALSE);  // at the end
    EXPECT_EQ(fetched, 0u);

    ASSERT_EQ(formats->Reset(), S_OK);
    // Skipping exactly to the end is still a success; Skip(2) above went one too far.
    EXPECT_EQ(formats->Skip(1), S_OK);
    IEnumFORMATETC* clone = nullptr;
    EXPECT_EQ(formats->Clone(nullptr), E_POINTER);
    ASSERT_EQ(formats->Clone(&clone), S_OK);
    EXPECT_EQ(clone->Next(1, got, &fetched), S_FALSE);  // the clone's cursor is at the end too
    ASSERT_EQ(clone->Reset(), S_OK);
    // After its Reset the clone gives its single format: 1 fetched of 2 asked, hence S_FALSE. The
    // original's cursor plays no part in this.
    EXPECT_EQ(clone->Next(2, got, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 1u);
    EXPECT_EQ(clone->Release(), 0u);
    EXPECT_EQ(formats->Release(), 0u);
}

TEST(DropSource, EscapeOrBothButtonsCancelAndReleasingTheButtonsDrops) {
    struct Case {
        BOOL escape;
        DWORD keys;
        HRESULT result;
    };
    // A drag goes on while exactly one button is held, whatever the modifier keys. MK_CONTROL
    // alone means no button is down, which is a drop.
    const Case cases[] = {
        {FALSE, MK_LBUTTON, S_OK},
        {FALSE, MK_RBUTTON | MK_SHIFT, S_OK},
        {TRUE, MK_LBUTTON, DRAGDROP_S_CANCEL},
        {FALSE, MK_LBUTTON | MK_RBUTTON, DRAGDROP_S_CANCEL},
        {FALSE, MK_CONTROL, DRAGDROP_S_DROP},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        CIDropSource* source = CIDropSource::Create();
        ASSERT_TRUE(source);
        EXPECT_EQ(source->QueryContinueDrag(c.escape, c.keys), c.result);
        // Dropped must be true after a drop and stay false after a cancel or while the drag goes
        // on.
        EXPECT_EQ(source->Dropped(), c.result == DRAGDROP_S_DROP);
        EXPECT_EQ(source->GiveFeedback(DROPEFFECT_COPY), DRAGDROP_S_USEDEFAULTCURSORS);
        EXPECT_EQ(source->Release(), 0u);
    }
}

// A drop source that ends the drag at once, and counts its references.
struct CancellingDropSource : IDropSource {
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        *out = nullptr;
        if (iid != IID_IUnknown && iid != IID_IDropSource) return E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override { return --refs; }
    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL, DWORD) override {
        ++asked;
        // Ends the drag at the first question, so the loop needs no mouse input to finish.
        return DRAGDROP_S_CANCEL;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
    // The test's own reference. Being back at 1 after StartDrag shows that the drag loop released
    // what it took.
    LONG refs = 1;
    int asked = 0;
};

TEST(DataSource, StartDragRunsTheDragLoopWithTheDropSourceAndGivesItBack) {
    // The drag loop needs OLE initialized on this thread. The inner block destroys the source
    // before OleUninitialize runs.
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    {
        RenderingSource source;
        ASSERT_EQ(source.OfferDelayed(kText), S_OK);
        CancellingDropSource dropSource;
        EXPECT_EQ(source.StartDrag(DROPEFFECT_COPY, &dropSource), DWORD{DROPEFFECT_NONE});
        // At least once, because how often the loop asks is up to the system.
        EXPECT_GE(dropSource.asked, 1);
        EXPECT_EQ(dropSource.refs, 1);
        // Cancelled before any receiver: nothing was rendered.
        EXPECT_EQ(source.globalCalls, 0);
    }
    OleUninitialize();
}

TEST(FileListBlock, NamesEachPathInCodePage932AndEndsWithAnEmptyName) {
    // "表" has the trail byte 0x5C, which is no separator.
    const std::vector<std::string> paths = {"C:\\work\\表.txt", "C:\\b c\\d"};
    base::UniqueGlobal block(browser::BuildFileList(paths));
    ASSERT_TRUE(block);
    auto drop = static_cast<HDROP>(block.get());
    // The index 0xFFFFFFFF asks for the number of names instead of a name.
    ASSERT_EQ(DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    for (UINT i = 0; i < 2; ++i) {
        char name[MAX_PATH] = {};
        DragQueryFileA(drop, i, name, sizeof name);
        EXPECT_EQ(name, paths[i]);
    }
    {
        base::GlobalLock<const char> bytes(block.get());
        const auto* header = reinterpret_cast<const DROPFILES*>(bytes.get());
        // The names start right after the DROPFILES header of 20 bytes; fWide FALSE below says
        // that they are single-byte or double-byte text, not UTF-16.
        EXPECT_EQ(header->pFiles, 20u);
        EXPECT_EQ(header->fWide, FALSE);
        EXPECT_EQ(header->fNC, FALSE);
        // Each name takes its length plus a zero byte: 20 + 15 + 9 = 44, so byte 44 is the extra
        // zero that ends the list. The block may be larger than asked for, hence the "at least"
        // check.
        const size_t end = 20 + paths[0].size() + 1 + paths[1].size() + 1;
        ASSERT_GE(GlobalSize(block.get()), end + 1);
        EXPECT_EQ(bytes.get()[end], '\0');
    }

    // No paths: the header and the zero byte that ends the list.
    base::UniqueGlobal empty(browser::BuildFileList({}));
    ASSERT_TRUE(empty);
    ASSERT_GE(GlobalSize(empty.get()), 21u);
    base::GlobalLock<const char> bytes(empty.get());
    EXPECT_EQ(reinterpret_cast<const DROPFILES*>(bytes.get())->pFiles, 20u);
    EXPECT_EQ(bytes.get()[20], '\0');
}

}  // namespace
