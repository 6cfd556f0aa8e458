#include "import/containers/spine_reader.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "import/containers/read_ahead.h"

namespace {

constexpr uint32_t kMostHelpers = 3;
// The documents read ahead of the one the loading thread holds are at most kSlots - 1, and a helper
// takes at most kBatch of them at a time.
constexpr uint32_t kSlots = 16;
constexpr uint32_t kBatch = 4;
constexpr size_t kHelperStack = 256u << 10;
// How often the loading thread looks again for a document being inflated before it sleeps.
constexpr uint32_t kSpins = 64;
// A document that declares more than this is left to the loading thread, read when its turn comes, so
// that what is read ahead stays small whatever a book declares.
constexpr uint32_t kAheadLimit = 1u << 20;

std::atomic<uint32_t> helpersWanted{kHelpersByProcessors};

// The entries sorted by name, so that a book of many documents finds each in log time.
struct NameIndex {
    const ZipArchive* zip = nullptr;
    uint32_t* order = nullptr;
    NameIndex() = default;
    NameIndex(const NameIndex&) = delete;
    NameIndex& operator=(const NameIndex&) = delete;
    ~NameIndex() { std::free(order); }
    bool build(const ZipArchive& archive) {
        zip = &archive;
        order =
            static_cast<uint32_t*>(std::malloc(archive.count ? size_t(archive.count) * sizeof(uint32_t) : 1));
        if (!order) return false;
        for (uint32_t i = 0; i < archive.count; ++i) order[i] = i;
        const ZipEntry* entries = archive.entries;
        // Equal names keep directory order: the first of them is the one found.
        std::stable_sort(order, order + archive.count, [entries](uint32_t a, uint32_t b) {
            return less(entries[a].name, entries[a].nameLength, entries[b].name, entries[b].nameLength);
        });
        return true;
    }
    static bool less(const uint8_t* a, uint32_t an, const uint8_t* b, uint32_t bn) {
        int c = std::memcmp(a, b, an < bn ? an : bn);
        return c < 0 || (c == 0 && an < bn);
    }
    int32_t find(const char* name, uint32_t length) const {
        const auto* key = reinterpret_cast<const uint8_t*>(name);
        const ZipEntry* entries = zip->entries;
        const uint32_t* at = std::lower_bound(order, order + zip->count, 0u, [&](uint32_t i, uint32_t) {
            return less(entries[i].name, entries[i].nameLength, key, length);
        });
        if (at == order + zip->count) return -1;
        const ZipEntry& e = entries[*at];
        return e.nameLength == length && std::memcmp(e.name, key, length) == 0 ? int32_t(*at) : -1;
    }
};

// The archive's file for several threads: every read is made under one lock.
struct SharedFile {
    DocumentFile file;
    pthread_mutex_t lock;
    bool locking = false;  // the lock was made
    SharedFile() { locking = pthread_mutex_init(&lock, nullptr) == 0; }
    SharedFile(const SharedFile&) = delete;
    SharedFile& operator=(const SharedFile&) = delete;
    ~SharedFile() {
        if (locking) pthread_mutex_destroy(&lock);
    }
    static uint32_t read(void* context, uint64_t offset, uint8_t* buffer, uint32_t count) {
        auto& shared = *static_cast<SharedFile*>(context);
        if (!shared.file.read) return 0;
        if (!shared.locking) return shared.file.read(shared.file.context, offset, buffer, count);
        pthread_mutex_lock(&shared.lock);
        uint32_t n = shared.file.read(shared.file.context, offset, buffer, count);
        pthread_mutex_unlock(&shared.lock);
        return n;
    }
    DocumentFile view(const DocumentFile& underlying) {
        file = underlying;
        DocumentFile locked = underlying;
        locked.read = read;
        locked.context = this;
        return locked;
    }
};

// What one thread reads the archive with: its own read-ahead block over the shared file.
struct ThreadView {
    SpineReader* reader = nullptr;  // the reader it serves
    ReadAhead ahead;
    DocumentFile file;
    ZipArchive zip;  // the book's archive, read through `file`
    void open(SpineReader* owner, const ZipArchive& archive, const DocumentFile& shared) {
        reader = owner;
        file = ahead.view(shared);
        zip = archive;
        zip.file = &file;
    }
};

// What a spine document's href names: a member of the archive, none, or no path at all.
constexpr int32_t kNoMember = -1;
constexpr int32_t kNoPath = -2;
constexpr int32_t kUnresolved = -3;  // a manifest item not looked up yet

// A spine document read ahead of its turn, or to be read when its turn comes.
struct Slot {
    ZipReader reader;
    bool read = false;  // status, bytes and size are the read of the member
    ZipStatus status = ZipOk;
    const uint8_t* bytes = nullptr;
    uint32_t size = 0;
};

}  // namespace

struct SpineReader {
    const EpubSpine* spine = nullptr;
    int32_t* members = nullptr;  // for each spine document its member, kNoMember or kNoPath
    uint32_t declared = 0;       // what the members say they hold together, at most kMaxMemberSize
    SharedFile shared;
    DocumentFile sharedFile;
    ThreadView views[kMostHelpers + 1];  // the loading thread's, then helper i's at i + 1
    uint32_t budget = kMaxMemberSize;    // what the documents may still inflate to

    // Slot i % kSlots holds document i (slot 0 holds every one when there are no helpers). Documents
    // are taken with `next`, never kSlots or more ahead of `held`, the one the loading thread holds;
    // a slot's mark is its document's number plus one once it is ready. The lock and the conditions
    // only let a thread that has nothing to do sleep, and wake it.
    Slot slots[kSlots];
    ZipReader own;  // what the loading thread reads a document with in its turn (any size)
    std::atomic<uint32_t> marks[kSlots] = {};
    std::atomic<uint32_t> next{0};
    std::atomic<uint32_t> held{0};
    std::atomic<uint32_t> helpersWaiting{0};
    std::atomic<bool> loaderWaiting{false};
    std::atomic<bool> stopping{false};
    pthread_t helpers[kMostHelpers];
    uint32_t helperCount = 0;
    pthread_mutex_t lock;
    pthread_cond_t documentReady;
    pthread_cond_t slotFree;
    bool synchronised = false;  // the lock and the conditions were made
    bool wasFull = false;       // the loading thread's last look at the window

    SpineReader() {
        if (pthread_mutex_init(&lock, nullptr) != 0) return;
        if (pthread_cond_init(&documentReady, nullptr) == 0) {
            if (pthread_cond_init(&slotFree, nullptr) == 0) {
                synchronised = true;
                return;
            }
            pthread_cond_destroy(&documentReady);
        }
        pthread_mutex_destroy(&lock);
    }
    SpineReader(const SpineReader&) = delete;
    SpineReader& operator=(const SpineReader&) = delete;
    ~SpineReader() {
        stopHelpers();
        for (Slot& slot : slots) releaseZipReader(slot.reader);
        releaseZipReader(own);
        std::free(members);
        if (!synchronised) return;
        pthread_cond_destroy(&documentReady);
        pthread_cond_destroy(&slotFree);
        pthread_mutex_destroy(&lock);
    }

    // One helper for each of the machine's other processors unless a number was set, never more than
    // kMostHelpers; a helper that cannot be started leaves its work to the others.
    void startHelpers() {
        uint32_t processors = std::thread::hardware_concurrency(), set = helpersWanted;
        uint32_t wanted = set != kHelpersByProcessors ? set : processors > 1 ? processors - 1 : 0;
        // Documents that declare less than the least cost on average (a spine naming one small
        // document many times) are read faster by the loading thread alone than handed over one by one.
        if (set == kHelpersByProcessors && declared < uint64_t(spine->count) * kLeastPartCost) wanted = 0;
        if (wanted > kMostHelpers) wanted = kMostHelpers;
        if (spine->count < 2 || !synchronised || !shared.locking) wanted = 0;
        // A helper's calls are shallow: a small stack saves the 32-bit process's address space.
        pthread_attr_t attributes;
        bool small = pthread_attr_init(&attributes) == 0;
        if (small && pthread_attr_setstacksize(&attributes, kHelperStack) != 0) {
            pthread_attr_destroy(&attributes);
            small = false;
        }
        while (helperCount < wanted && pthread_create(&helpers[helperCount], small ? &attributes : nullptr,
                                                      helperMain, &views[helperCount + 1]) == 0)
            ++helperCount;
        if (small) pthread_attr_destroy(&attributes);
    }
    void stopHelpers() {
        if (!helperCount) return;
        stopping = true;
        pthread_mutex_lock(&lock);
        pthread_cond_broadcast(&slotFree);
        pthread_mutex_unlock(&lock);
        for (uint32_t i = 0; i < helperCount; ++i) pthread_join(helpers[i], nullptr);
        helperCount = 0;
    }
    static void* helperMain(void* view) {
        const auto& helper = *static_cast<ThreadView*>(view);
        helper.reader->help(helper);
        return nullptr;
    }

    // Takes up to `most` documents from `next` on, within kSlots of `held`: how many, the first in
    // `first`; 0 when none may be taken now.
    uint32_t claim(uint32_t most, uint32_t& first) {
        uint32_t n = next.load();
        for (;;) {
            uint32_t limit = std::min(held.load() + kSlots, spine->count);
            if (n >= limit) return 0;
            uint32_t count = std::min(most, limit - n);
            if (next.compare_exchange_weak(n, n + count)) {
                first = n;
                return count;
            }
        }
    }

    // Reads document i into its slot ahead of its turn, marks it ready, and wakes the loading thread
    // if it waits.
    void inflateAhead(const ThreadView& view, uint32_t i) {
        Slot& slot = slots[i % kSlots];
        prepare(view, i, slot);
        marks[i % kSlots] = i + 1;
        if (loaderWaiting) {
            pthread_mutex_lock(&lock);
            pthread_cond_broadcast(&documentReady);
            pthread_mutex_unlock(&lock);
        }
    }

    // Fewer than half the documents that may be read ahead are free to take.
    bool windowFull() const { return next + kSlots / 2 > held + kSlots; }

    // A helper thread's work: the next few documents at a time, until the spine ends or the reader
    // closes; it sleeps while the loading thread is far behind.
    void help(const ThreadView& view) {
        while (!stopping) {
            uint32_t first = 0, count = claim(kBatch, first);
            for (uint32_t i = first; i < first + count; ++i) {
                // A document not read once the reader closes is never waited for.
                if (stopping) return;
                inflateAhead(view, i);
            }
            if (count) continue;
            if (next >= spine->count) return;
            pthread_mutex_lock(&lock);
            ++helpersWaiting;
            while (!stopping && next < spine->count && windowFull()) pthread_cond_wait(&slotFree, &lock);
            --helpersWaiting;
            pthread_mutex_unlock(&lock);
        }
    }

    // Reads document i's member ahead of its turn, unless it declares more than kAheadLimit. The
    // budget left is not known then: that is for take to judge.
    void prepare(const ThreadView& view, uint32_t i, Slot& slot) {
        slot.read = false;
        slot.bytes = nullptr;
        slot.size = 0;
        int32_t index = members[i];
        if (index < 0 || view.zip.entries[index].size > kAheadLimit) return;
        slot.read = true;
        slot.status =
            readZipMember(view.zip, uint32_t(index), kMaxMemberSize, slot.reader, &slot.bytes, &slot.size);
    }

    void wakeHelper() {
        if (!helpersWaiting) return;
        pthread_mutex_lock(&lock);
        pthread_cond_signal(&slotFree);
        pthread_mutex_unlock(&lock);
    }

    // Document i's slot once it is ready, or its own to prepare (`mine`) when nobody has taken it.
    Slot& wait(uint32_t i, bool& mine) {
        Slot& slot = slots[i % kSlots];
        held = i;
        // A sleeping helper is woken when half the window comes free, and another whenever nobody
        // had taken this document yet: when the loading thread is the slower, fewer are enough.
        bool full = windowFull();
        if (!full && wasFull) wakeHelper();
        wasFull = full;
        uint32_t expected = i;
        mine = next.compare_exchange_strong(expected, i + 1);
        if (mine) wakeHelper();
        for (uint32_t spins = 0; !mine && marks[i % kSlots] != i + 1;) {
            // While a helper inflates this one, the loading thread reads the next one ahead itself,
            // and when there is none, looks again a few times before it sleeps.
            uint32_t first = 0;
            if (claim(1, first)) {
                inflateAhead(views[0], first);
                continue;
            }
            if (spins++ < kSpins) {
                std::this_thread::yield();
                continue;
            }
            pthread_mutex_lock(&lock);
            loaderWaiting = true;
            while (marks[i % kSlots] != i + 1) pthread_cond_wait(&documentReady, &lock);
            loaderWaiting = false;
            pthread_mutex_unlock(&lock);
        }
        return slot;
    }

    ZipStatus take(uint32_t i, SpinePart& part) {
        part = SpinePart();
        bool mine = true;
        Slot& slot = helperCount ? wait(i, mine) : slots[0];
        if (mine) slot.read = false;
        // The checks of reading the documents one by one, in their order.
        int32_t index = members[i];
        if (index == kNoPath) return ZipDamaged;
        if (budget < kLeastPartCost) return ZipTooLarge;
        if (index == kNoMember) return ZipDamaged;
        const ZipArchive& zip = views[0].zip;
        const ZipEntry& entry = zip.entries[index];
        ZipStatus status = checkZipEntry(zip, uint32_t(index), budget);
        // The compressed bytes count too: a document of nothing but empty blocks costs their reading.
        if (status == ZipOk && entry.compressedSize > budget) status = ZipTooLarge;
        // Read ahead with the largest limit: within this one it gives what a read with it gives. A
        // helper that ran out of memory leaves the document to this thread.
        if (status == ZipOk && slot.read && slot.status != ZipNoMemory) {
            status = slot.status;
            part.bytes = slot.bytes;
            part.size = slot.size;
        } else if (status == ZipOk) {
            status = readZipMember(zip, uint32_t(index), budget, own, &part.bytes, &part.size);
        }
        if (status != ZipOk) {
            part = SpinePart();
            return status;
        }
        // Each of the three is within the budget, checked above.
        uint32_t cost = std::max({part.size, entry.compressedSize, kLeastPartCost});
        budget -= cost;
        return ZipOk;
    }
};

void setBookHelpers(uint32_t count) { helpersWanted = count; }

SpineReader* openSpineReader(const ZipArchive& zip, const DocumentFile& file, const char* packagePath,
                             uint32_t packagePathLength, const EpubSpine& spine) {
    auto* reader = new (std::nothrow) SpineReader;
    if (!reader) return nullptr;
    reader->spine = &spine;
    NameIndex names;
    reader->members =
        static_cast<int32_t*>(std::malloc(spine.count ? size_t(spine.count) * sizeof(int32_t) : 1));
    // Each manifest item's member, found once however often the spine names it: a spine of a million
    // itemrefs naming one long href costs a million look-ups of this table, not a million resolutions.
    auto* itemMembers =
        static_cast<int32_t*>(std::malloc(spine.itemCount ? size_t(spine.itemCount) * sizeof(int32_t) : 1));
    if (!reader->members || !itemMembers || !names.build(zip)) {
        std::free(itemMembers);
        delete reader;
        return nullptr;
    }
    for (uint32_t i = 0; i < spine.itemCount; ++i) itemMembers[i] = kUnresolved;
    // Every href resolved and found once, before any document is read.
    uint64_t declared = 0;
    for (uint32_t i = 0; i < spine.count; ++i) {
        const EpubPart& part = spine.parts[i];
        int32_t& index = itemMembers[part.item];
        if (index == kUnresolved) {
            char path[kMaxArchivePath];
            uint32_t length = 0;
            bool resolved = resolveHref(packagePath, packagePathLength, part.href, part.hrefLength, path,
                                        sizeof path, &length);
            index = resolved ? names.find(path, length) : kNoPath;
        }
        reader->members[i] = index;
        if (index >= 0 && declared < kMaxMemberSize) declared += zip.entries[index].size;
    }
    std::free(itemMembers);
    reader->declared = declared < kMaxMemberSize ? uint32_t(declared) : kMaxMemberSize;
    reader->sharedFile = reader->shared.view(file);
    for (ThreadView& view : reader->views) view.open(reader, zip, reader->sharedFile);
    reader->startHelpers();
    return reader;
}

uint32_t declaredSpineSize(const SpineReader& reader) { return reader.declared; }

ZipStatus takeSpinePart(SpineReader& reader, uint32_t i, SpinePart& part) { return reader.take(i, part); }

void closeSpineReader(SpineReader* reader) { delete reader; }
