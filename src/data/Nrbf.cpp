#include "data/Nrbf.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace wy::nrbf {

float Value::AsSingle() const {
    const uint32_t bits = lo;  // a copy: a packed member binds to no reference
    return std::bit_cast<float>(bits);
}
double Value::AsDouble() const {
    return std::bit_cast<double>(Bits());
}

namespace {
constexpr size_t kHugePage = 2u << 20;
size_t HugePages(size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}
}  // namespace

void* PoolAllocate(size_t bytes, [[maybe_unused]] size_t mappedFrom) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= mappedFrom) {
        // Mapped with a huge page to spare, then trimmed to start on a huge-page boundary.
        const size_t body = HugePages(bytes);
        const size_t length = body + kHugePage;
        void* mapped =
            mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapped == MAP_FAILED) throw std::bad_alloc();
        const auto start = reinterpret_cast<uintptr_t>(mapped);
        const uintptr_t aligned = (start + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
        if (aligned > start) munmap(mapped, aligned - start);
        if (const size_t tail = length - (aligned - start) - body; tail > 0)
            munmap(reinterpret_cast<void*>(aligned + body), tail);
        madvise(reinterpret_cast<void*>(aligned), body, MADV_HUGEPAGE);  // a hint only
        return reinterpret_cast<void*>(aligned);
    }
#endif
    return ::operator new(bytes);
}

void PoolFree(void* p, [[maybe_unused]] size_t bytes, [[maybe_unused]] size_t mappedFrom) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= mappedFrom) {
        munmap(p, HugePages(bytes));
        return;
    }
#endif
    ::operator delete(p);
}

void* ZeroedAllocate(size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kMappedTable) return PoolAllocate(bytes, kMappedTable);
#endif
    void* p = std::calloc(bytes, 1);
    if (!p) throw std::bad_alloc();
    return p;
}
void ZeroedFree(void* p, size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    if (bytes >= kMappedTable) return PoolFree(p, bytes, kMappedTable);
#endif
    std::free(p);
}

IdIndex::Table::~Table() {
    if (data_) ZeroedFree(data_, capacity_ * sizeof(uint32_t));
}

void IdIndex::Table::Reserve(size_t n) {
    if (n <= capacity_) return;
    auto* fresh = static_cast<uint32_t*>(ZeroedAllocate(n * sizeof(uint32_t)));
    if (size_ > 0) std::memcpy(fresh, data_, size_ * sizeof(uint32_t));
    if (data_) ZeroedFree(data_, capacity_ * sizeof(uint32_t));
    data_ = fresh;
    capacity_ = n;
}

void IdIndex::Table::resize(size_t n) {
    if (n <= size_) return;
    if (n > capacity_) Reserve(std::max(n, 2 * capacity_));
    size_ = n;  // the slots past the old size were never set: zero
}

void IdIndex::Reserve(size_t entries, size_t streamBytes) {
    // The table grows no larger than four slots an entry and the allowance (InsertOther). Only
    // a table that takes fresh pages is reserved: a small one would be cleared whole at once,
    // and growing it costs less.
    allowance_ = 4096 + streamBytes / 64;
    const size_t slots = 4 * entries + allowance_;
    if (slots * sizeof(uint32_t) < kMappedTable) return;
    table_.Reserve(slots);
}

// An id the table reaches goes there when its slot is free, any other into the map.
bool IdIndex::InsertOther(int32_t id, uint32_t index) {
    const uint64_t at = Magnitude(id);
    const bool negative = id < 0;
    if (at != 0 && at < table_.size() && table_[at] != 0) {
        if ((table_[at] & 1) == negative) return false;  // there already
        if (!others_.emplace(id, index).second) return false;
        ++count_;
        return true;
    }
    if (at != 0 && at < covered_) {  // a free slot (Insert takes these inline)
        table_[at] = Slot(id, index);
        ++count_;
        return true;
    }
    if (!others_.empty() && others_.count(id)) return false;
    ++count_;
    const uint64_t cap = 4 * static_cast<uint64_t>(count_) + allowance_;
    if (at == 0 || at >= cap) {
        others_.emplace(id, index);
        if (at != 0) otherMin_ = std::min(otherMin_, at);
        covered_ = std::min<uint64_t>(covered_, otherMin_);
        return true;
    }
    if (at >= table_.size())
        table_.resize(std::min(cap, std::max<uint64_t>(at + 1, 2 * table_.size())));
    table_[at] = Slot(id, index);
    Cover();
    return true;
}

void IdIndex::Cover() {
    if (otherMin_ < table_.size() && table_.size() >= 2 * swept_) {
        otherMin_ = UINT64_MAX;
        for (auto it = others_.begin(); it != others_.end();) {
            const uint64_t m = Magnitude(it->first);
            if (it->first != 0 && m < table_.size() && table_[m] == 0) {
                table_[m] = Slot(it->first, it->second);
                it = others_.erase(it);
                continue;
            }
            // What stays below the table's end has its slot taken by the other sign.
            if (m >= table_.size()) otherMin_ = std::min(otherMin_, m);
            ++it;
        }
        swept_ = table_.size();
    }
    covered_ = std::min<uint64_t>(table_.size(), otherMin_);
}

uint32_t IdIndex::FindOther(int32_t id) const {
    const uint64_t at = Magnitude(id);
    if (at != 0 && at < table_.size()) {
        const uint32_t slot = table_[at];
        if (slot != 0 && (slot & 1) == (id < 0)) return (slot >> 1) - 1;
        if (slot == 0 && at < covered_) return kNone;
    }
    if (others_.empty()) return kNone;
    auto it = others_.find(id);
    return it == others_.end() ? kNone : it->second;
}

const std::string_view* Document::LibraryName(int32_t libraryId) const {
    static const std::string_view kSystem;
    if (libraryId == -1) return &kSystem;
    auto it = libraries.find(libraryId);
    return it == libraries.end() ? nullptr : &it->second;
}

namespace {

bool ValidPrimitive(uint8_t t) {
    return (t >= 1 && t <= 16 && t != 4);
}

size_t PrimitiveSize(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::Boolean:
        case PrimitiveType::Byte:
        case PrimitiveType::SByte:
            return 1;
        case PrimitiveType::Int16:
        case PrimitiveType::UInt16:
            return 2;
        case PrimitiveType::Int32:
        case PrimitiveType::UInt32:
        case PrimitiveType::Single:
            return 4;
        case PrimitiveType::Int64:
        case PrimitiveType::UInt64:
        case PrimitiveType::Double:
        case PrimitiveType::TimeSpan:
        case PrimitiveType::DateTime:
            return 8;
        default:
            return 0;  // Char and Decimal have variable length
    }
}

// Checks that text is well-formed UTF-8 (no overlongs, no surrogates, nothing past U+10FFFF).
bool ValidUtf8Slow(const uint8_t* p, size_t n) {
    size_t i = 0;
    while (i + 8 <= n) {  // plain ASCII, eight bytes at a time
        uint64_t word;
        std::memcpy(&word, p + i, 8);
        if (word & 0x8080808080808080ull) break;
        i += 8;
    }
    while (i < n) {
        const uint8_t c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        size_t len;
        uint32_t cp;
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n) return false;
        for (size_t k = 1; k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
            cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// The same, with plain ASCII (what a save's texts are) told apart in a few words.
[[gnu::always_inline]] inline bool ValidUtf8(const uint8_t* p, size_t n) {
    uint64_t seen = 0;
    if (n >= 8) {
        uint64_t word;
        for (size_t i = 0; i + 8 <= n; i += 8) {
            std::memcpy(&word, p + i, 8);
            seen |= word;
        }
        std::memcpy(&word, p + n - 8, 8);  // the last eight, overlapping
        seen |= word;
    } else {
        for (size_t i = 0; i < n; ++i) seen |= p[i];
    }
    return (seen & 0x8080808080808080ull) == 0 || ValidUtf8Slow(p, n);
}

// What one entry of a hash map costs, node and bucket together, as the budget counts it.
constexpr size_t kMapEntry = 48;
// What a reference is charged (the size of the id and offset it was once kept as).
constexpr size_t kReferenceCharge = 16;

class Parser {
  public:
    Parser(std::span<const uint8_t> bytes, const Limits& limits)
        : p_(bytes.data()), n_(bytes.size()), limits_(limits), budget_(limits.BuildBudget(n_)) {}

    Document Run() {
        // Texts are kept as 32-bit offsets into the stream.
        if (n_ > limits_.maxBytes || n_ > UINT32_MAX)
            Fail("stream of " + std::to_string(n_) + " bytes exceeds the size limit");
        // Room for as many objects and values as the budget allows, so the pools never move
        // (a moving pool briefly holds two copies).
        doc_.objects.Reserve(
            std::min(limits_.maxObjects, budget_.limit() / (kObjectCharge + kMapEntry)));
        doc_.values.Reserve(std::min(limits_.maxTotalValues, budget_.limit() / kValueCharge));
        doc_.byId.Reserve(
            std::min(limits_.maxObjects, budget_.limit() / (kObjectCharge + kMapEntry)), n_);
        references_.reserve(n_ / 5);  // a reference takes five bytes
        doc_.stream = p_;
        if (U8() != static_cast<uint8_t>(RecordType::SerializedStreamHeader))
            Fail("stream does not start with a serialization header", 0);
        doc_.rootId = I32();
        doc_.headerId = I32();
        const int32_t major = I32();
        const int32_t minor = I32();
        if (major != 1 || minor != 0)
            Fail("unsupported format version " + std::to_string(major) + "." +
                 std::to_string(minor));
        for (;;) {
            const size_t at = pos_;
            const auto type = U8();
            switch (static_cast<RecordType>(type)) {
                case RecordType::MessageEnd:
                    Finish();
                    return std::move(doc_);
                case RecordType::BinaryLibrary:
                    Library();
                    break;
                case RecordType::ClassWithId:  // the usual record: a list's item
                    ClassWithIdRecord(at, 0);
                    break;
                case RecordType::SystemClassWithMembers:
                case RecordType::ClassWithMembers:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::BinaryObjectString:
                case RecordType::BinaryArray:
                case RecordType::ArraySinglePrimitive:
                case RecordType::ArraySingleObject:
                case RecordType::ArraySingleString:
                    Referenceable(static_cast<RecordType>(type), 0);
                    break;
                default:
                    Fail("record type " + std::to_string(type) + " not allowed at top level", at);
            }
        }
    }

  private:
    [[noreturn]] void Fail(const std::string& what) { throw FormatError(what, pos_); }
    [[noreturn]] void Fail(const std::string& what, size_t at) { throw FormatError(what, at); }
    // Out of the way of the paths that do not fail.
    [[noreturn, gnu::noinline, gnu::cold]] void Fail(const char* what) {
        throw FormatError(what, pos_);
    }
    [[noreturn, gnu::noinline, gnu::cold]] void Fail(const char* what, size_t at) {
        throw FormatError(what, at);
    }
    [[noreturn, gnu::noinline, gnu::cold]] void DefinedTwice(int32_t id, size_t at) {
        Fail("object id " + std::to_string(id) + " defined twice", at);
    }

    [[noreturn, gnu::noinline, gnu::cold]] void OverBudget(size_t at) {
        Fail("the stream builds more than " + std::to_string(budget_.limit()) +
                 " bytes, the budget for a stream of its size",
             at);
    }
    [[noreturn, gnu::noinline, gnu::cold]] void Truncated() { Fail("unexpected end of stream"); }

    [[gnu::always_inline]] void Charge(size_t bytes, size_t at) {
        if (!budget_.Charge(bytes)) [[unlikely]]
            OverBudget(at);
    }

    [[gnu::always_inline]] void Need(size_t k) {
        if (n_ - pos_ < k) [[unlikely]]
            Truncated();
    }
    uint8_t U8() {
        Need(1);
        return p_[pos_++];
    }
    uint64_t LE(size_t k) {
        Need(k);
        uint64_t v = 0;
        if constexpr (std::endian::native == std::endian::little) {
            // Each size loads into a variable of its width, so that the value stays in a
            // register (a narrow copy into a wider variable goes through memory and stalls).
            const uint8_t* at = p_ + pos_;
            switch (k) {
                case 1:
                    v = *at;
                    break;
                case 2: {
                    uint16_t x;
                    std::memcpy(&x, at, 2);
                    v = x;
                    break;
                }
                case 4: {
                    uint32_t x;
                    std::memcpy(&x, at, 4);
                    v = x;
                    break;
                }
                case 8:
                    std::memcpy(&v, at, 8);
                    break;
                default:
                    for (size_t i = 0; i < k; ++i) v |= static_cast<uint64_t>(at[i]) << (8 * i);
            }
        } else {
            for (size_t i = 0; i < k; ++i) v |= static_cast<uint64_t>(p_[pos_ + i]) << (8 * i);
        }
        pos_ += k;
        return v;
    }
    int32_t I32() { return static_cast<int32_t>(static_cast<uint32_t>(LE(4))); }
    // Four bytes the caller has checked are there.
    int32_t Raw32() {
        uint32_t v;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(&v, p_ + pos_, 4);
        } else {
            v = 0;
            for (size_t i = 0; i < 4; ++i) v |= static_cast<uint32_t>(p_[pos_ + i]) << (8 * i);
        }
        pos_ += 4;
        return static_cast<int32_t>(v);
    }

    int32_t Count(const char* what) {
        const int32_t v = I32();
        if (v < 0) Fail(std::string("negative ") + what);
        return v;
    }

    // The rest of a length past its first byte.
    [[gnu::noinline]] uint32_t LongLength(uint32_t first, size_t at) {
        uint32_t length = first & 0x7F;
        for (int shift = 7;; shift += 7) {
            const uint8_t b = U8();
            if (shift == 28 && (b & 0xF8) != 0) Fail("string length out of range", at);
            length |= static_cast<uint32_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) return length;
        }
    }
    [[noreturn, gnu::noinline, gnu::cold]] void TooLong(uint32_t length, size_t at) {
        Fail("string of " + std::to_string(length) + " bytes exceeds the limit", at);
    }

    std::string_view Lps() {
        const size_t at = pos_;
        uint32_t length = U8();
        // The usual text is shorter than 128 bytes: one byte of length.
        if (length >= 0x80) [[unlikely]]
            length = LongLength(length, at);
        if (length > limits_.maxStringBytes) [[unlikely]]
            TooLong(length, at);
        Need(length);
        if (!ValidUtf8(p_ + pos_, length)) [[unlikely]]
            Fail("string is not valid UTF-8", at);
        std::string_view s(reinterpret_cast<const char*>(p_ + pos_), length);
        pos_ += length;
        return s;
    }

    // Reads a primitive into `v`, which may be a slot of the value pool: the fields are stored
    // in place, never assembled in a temporary and copied (which stalls the loads).
    void Primitive(PrimitiveType t, Value& v) {
        uint64_t bits = 0;
        if (const size_t size = PrimitiveSize(t); size > 0) {
            bits = LE(size);
        } else if (t == PrimitiveType::Char) {
            const size_t at = pos_;
            const uint8_t c = U8();
            size_t len = c < 0x80             ? 1
                         : (c & 0xE0) == 0xC0 ? 2
                         : (c & 0xF0) == 0xE0 ? 3
                         : (c & 0xF8) == 0xF0 ? 4
                                              : 0;
            if (len == 0) Fail("bad character value", at);
            Need(len - 1);
            if (!ValidUtf8(p_ + at, len)) Fail("bad character value", at);
            uint32_t cp = len == 1 ? c : (c & (0x7F >> len));
            for (size_t k = 1; k < len; ++k) cp = (cp << 6) | (p_[pos_++] & 0x3F);
            bits = cp;
        } else if (t == PrimitiveType::Decimal) {
            Charge(sizeof(std::string_view), pos_);
            doc_.decimals.push_back(Lps());
            bits = doc_.decimals.size() - 1;
        }
        v.Bits(bits);
        v.kind = Value::Kind::Primitive;
        v.type = t;
    }

    static constexpr uint8_t kRecord = static_cast<uint8_t>(PrimitiveType::None);
    static uint8_t StepOf(const MemberType& m) {
        return m.binary == BinaryType::Primitive ? static_cast<uint8_t>(m.primitive) : kRecord;
    }

    MemberType TypeInfo(BinaryType b) {
        MemberType m;
        m.binary = b;
        switch (b) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: {
                const size_t at = pos_;
                const uint8_t t = U8();
                if (!ValidPrimitive(t)) Fail("bad primitive type " + std::to_string(t), at);
                m.primitive = static_cast<PrimitiveType>(t);
                break;
            }
            case BinaryType::SystemClass:
                m.className = Lps();
                break;
            case BinaryType::Class:
                m.className = Lps();
                m.libraryId = I32();
                break;
            default:
                break;
        }
        return m;
    }

    void Library() {
        Charge(kMapEntry, pos_);
        const int32_t id = I32();
        const std::string_view name = Lps();
        if (!doc_.libraries.emplace(id, name).second)
            Fail("library id " + std::to_string(id) + " defined twice");
    }

    // A new object of the pool, its other fields cleared; `extra` bytes more are charged with
    // it (the values of a class record, counted once per record).
    [[gnu::always_inline]] uint32_t NewObject(int32_t id, Object::Kind kind, size_t at,
                                              size_t extra = 0) {
        // The pool holds no more than the object limit, nor more than the budget pays for.
        if (doc_.objects.Left() == 0) Fail("too many objects", at);
        if (id == 0) Fail("object id 0", at);
        Charge(kObjectCharge + kMapEntry + extra, at);
        const auto index = static_cast<uint32_t>(doc_.objects.size());
        if (!doc_.byId.Insert(id, index)) DefinedTwice(id, at);
        Object& o = *doc_.objects.Claim(1);
        o = Object{};
        o.kind = kind;
        o.id = id;
        return index;
    }

    void CountValues(size_t k, size_t at) {
        if (k > limits_.maxTotalValues - totalValues_) Fail("too many values", at);
        Charge(k * kValueCharge, at);
        totalValues_ += k;
    }

    // An object record (class, array or string); returns its index in the document.
    uint32_t Referenceable(RecordType type, uint32_t depth) {
        const size_t at = pos_ - 1;
        if (depth > limits_.maxDepth) Fail("records nested too deeply", at);
        switch (type) {
            case RecordType::BinaryObjectString:
                return StringRecord(at);
            case RecordType::ClassWithId:
                return ClassWithIdRecord(at, depth);
            case RecordType::SystemClassWithMembers:
            case RecordType::ClassWithMembers:
            case RecordType::SystemClassWithMembersAndTypes:
            case RecordType::ClassWithMembersAndTypes: {
                const bool typed = type == RecordType::SystemClassWithMembersAndTypes ||
                                   type == RecordType::ClassWithMembersAndTypes;
                const bool system = type == RecordType::SystemClassWithMembers ||
                                    type == RecordType::SystemClassWithMembersAndTypes;
                const int32_t id = I32();
                ClassInfo info;
                info.name = Lps();
                const int32_t count = Count("member count");
                Need(static_cast<size_t>(count));  // every member needs at least one byte
                Charge(sizeof(ClassInfo) + kMapEntry +
                           static_cast<size_t>(count) *
                               (sizeof(std::string_view) + (typed ? sizeof(MemberType) : 0)),
                       at);
                info.memberNames.reserve(static_cast<size_t>(count));
                for (int32_t i = 0; i < count; ++i) info.memberNames.push_back(Lps());
                // How each member is read: one byte a member, no more than the stream's
                // member names took.
                std::vector<uint8_t> steps(static_cast<size_t>(count), kRecord);
                if (typed) {
                    for (auto& k : steps) {
                        k = U8();
                        if (k > 7) Fail("bad member type " + std::to_string(k));
                    }
                    info.memberTypes.reserve(steps.size());
                    for (auto& k : steps) {
                        info.memberTypes.push_back(TypeInfo(static_cast<BinaryType>(k)));
                        k = StepOf(info.memberTypes.back());
                    }
                }
                if (!system) {
                    info.libraryId = I32();
                    libraryRefs_.push_back(info.libraryId);
                }
                for (auto& m : info.memberTypes)
                    if (m.binary == BinaryType::Class) libraryRefs_.push_back(m.libraryId);
                const uint32_t index = NewObject(id, Object::Kind::Class, at);
                doc_.classes.push_back(std::move(info));
                plans_.push_back({steps.data(), static_cast<uint32_t>(steps.size())});
                steps_.push_back(std::move(steps));
                const uint32_t classIndex = static_cast<uint32_t>(doc_.classes.size() - 1);
                classOfObject_.Insert(id, classIndex);  // a new id: NewObject checked it
                return ClassValues(index, classIndex, depth);
            }
            case RecordType::BinaryArray:
                return BinaryArray(at, depth);
            case RecordType::ArraySinglePrimitive:
            case RecordType::ArraySingleObject:
            case RecordType::ArraySingleString: {
                const int32_t id = I32();
                const int32_t length = Count("array length");
                MemberType element;
                if (type == RecordType::ArraySinglePrimitive) {
                    element = TypeInfo(BinaryType::Primitive);
                    if (element.primitive == PrimitiveType::Null ||
                        element.primitive == PrimitiveType::String)
                        Fail("bad primitive array type");
                } else {
                    element.binary = type == RecordType::ArraySingleObject ? BinaryType::Object
                                                                           : BinaryType::String;
                }
                Charge(sizeof(ArrayInfo) + sizeof(int32_t), at);
                const uint32_t index = NewObject(id, Object::Kind::Array, at);
                doc_.objects[index].arrayRecord = type;
                doc_.objects[index].classIndex = static_cast<uint32_t>(doc_.arrays.size());
                doc_.arrays.push_back({{length}, {}, element});
                return ArrayValues(index, static_cast<size_t>(length), at, depth);
            }
            default:
                Fail("record type " + std::to_string(static_cast<int>(type)) + " unexpected", at);
        }
    }

    uint32_t BinaryArray(size_t at, uint32_t depth) {
        const int32_t id = I32();
        const uint8_t shape = U8();
        if (shape > 5) Fail("bad array shape " + std::to_string(shape));
        const int32_t rank = Count("array rank");
        if (rank < 1 || rank > 32) Fail("bad array rank " + std::to_string(rank));
        const auto arrayShape = static_cast<ArrayShape>(shape);
        if ((arrayShape == ArrayShape::Single || arrayShape == ArrayShape::SingleOffset ||
             arrayShape == ArrayShape::Jagged || arrayShape == ArrayShape::JaggedOffset) &&
            rank != 1)
            Fail("single-dimensional array of rank " + std::to_string(rank));
        Charge(sizeof(ArrayInfo) + 2 * sizeof(int32_t) * static_cast<size_t>(rank), at);
        std::vector<int32_t> lengths(static_cast<size_t>(rank));
        size_t total = 1;
        for (auto& l : lengths) {
            l = Count("array length");
            total = l == 0
                        ? 0
                        : (total > limits_.maxArrayLength ? total : total * static_cast<size_t>(l));
        }
        if (total > limits_.maxArrayLength) Fail("array too long", at);
        std::vector<int32_t> bounds;
        if (arrayShape == ArrayShape::SingleOffset || arrayShape == ArrayShape::JaggedOffset ||
            arrayShape == ArrayShape::RectangularOffset) {
            bounds.resize(static_cast<size_t>(rank));
            for (auto& b : bounds) b = I32();
        }
        const uint8_t kind = U8();
        if (kind > 7) Fail("bad element type " + std::to_string(kind));
        MemberType element = TypeInfo(static_cast<BinaryType>(kind));
        if (element.binary == BinaryType::Class) libraryRefs_.push_back(element.libraryId);
        const uint32_t index = NewObject(id, Object::Kind::Array, at);
        auto& o = doc_.objects[index];
        o.arrayRecord = RecordType::BinaryArray;
        o.shape = arrayShape;
        o.classIndex = static_cast<uint32_t>(doc_.arrays.size());
        doc_.arrays.push_back({std::move(lengths), std::move(bounds), element});
        return ArrayValues(index, total, at, depth);
    }

    // Claims `count` slots in the value pool for one object's values, left for the caller to
    // fill. The budget keeps the pool within its reservation, so slots handed out stay put.
    uint32_t Slots(size_t count, size_t at) {
        CountValues(count, at);
        return Claim(count, at);
    }
    // The same, with the budget already charged and the values already counted (objects of a
    // value type may share a slot, so the count, not the pool's size, is held to the
    // reservation).
    uint32_t Claim(size_t count, size_t at) {
        if (totalValues_ > doc_.values.capacity()) Fail("too many values", at);
        const auto first = static_cast<uint32_t>(doc_.values.size());
        doc_.values.Claim(count);
        return first;
    }
    // Values the pool may still count: it holds no more than its reservation of them, shared
    // or not (so a stream fails where it would if none were shared).
    size_t ValuesLeft() const { return doc_.values.capacity() - totalValues_; }

    uint32_t ArrayValues(uint32_t index, size_t length, size_t at, uint32_t depth) {
        if (length > limits_.maxArrayLength) Fail("array too long", at);
        const MemberType element = doc_.arrays[doc_.objects[index].classIndex].elementType;
        if (element.binary == BinaryType::Primitive) {
            const size_t size = PrimitiveSize(element.primitive);
            if (size > 0) Need(size * length);
        }
        const uint32_t first = Slots(length, at);
        doc_.objects[index].firstValue = first;
        doc_.arrays[doc_.objects[index].classIndex].valueCount = static_cast<uint32_t>(length);
        if (element.binary == BinaryType::Primitive) {
            for (size_t i = 0; i < length; ++i)
                Primitive(element.primitive, doc_.values[first + i]);
        } else {
            size_t filled = 0;
            while (filled < length) {
                size_t nulls = 0;
                ValueRecord(depth + 1, &nulls, doc_.values[first + filled]);
                if (nulls > 0) {
                    if (nulls > length - filled) Fail("null run past the end of an array");
                    std::fill_n(&doc_.values[first + filled], nulls, Value{});
                    filled += nulls;
                } else {
                    ++filled;
                }
            }
        }
        return index;
    }

    uint32_t ClassValues(uint32_t index, uint32_t classIndex, uint32_t depth) {
        const size_t count = doc_.classes[classIndex].memberNames.size();
        return ClassMembers(index, classIndex, Slots(count, pos_), depth);
    }

    // The members of a class record into the slots from `first` on, each read as its class's
    // step for it says.
    uint32_t ClassMembers(uint32_t index, uint32_t classIndex, uint32_t first, uint32_t depth) {
        // The class tables may grow while members are read, but a class's steps stay where
        // they are (a moved vector keeps its storage).
        const Plan plan = plans_[classIndex];
        const size_t count = plan.count;
        auto& o = doc_.objects[index];
        o.classIndex = classIndex;
        o.firstValue = first;
        const uint8_t* steps = plan.steps;
        Value* slots = doc_.values.data() + first;
        for (size_t i = 0; i < count; ++i) {
            Value& slot = slots[i];
            const auto t = static_cast<PrimitiveType>(steps[i]);
            uint64_t bits;
            switch (t) {
                case PrimitiveType::None:
                    Member(depth + 1, slot);
                    continue;
                case PrimitiveType::Boolean:
                case PrimitiveType::Byte:
                case PrimitiveType::SByte:
                    bits = LE(1);
                    break;
                case PrimitiveType::Int16:
                case PrimitiveType::UInt16:
                    bits = LE(2);
                    break;
                case PrimitiveType::Int32:
                case PrimitiveType::UInt32:
                case PrimitiveType::Single:
                    bits = LE(4);
                    break;
                case PrimitiveType::Int64:
                case PrimitiveType::UInt64:
                case PrimitiveType::Double:
                case PrimitiveType::TimeSpan:
                case PrimitiveType::DateTime:
                    bits = LE(8);
                    break;
                default:  // Char and Decimal, of variable length
                    Primitive(t, slot);
                    continue;
            }
            slot.Bits(bits);
            slot.kind = Value::Kind::Primitive;
            slot.type = t;
        }
        return index;
    }

    // A member that is not a primitive of the class's member types: the records a save is
    // made of read here, any other by ValueRecord.
    void Member(uint32_t depth, Value& v) {
        const size_t at = pos_;
        Need(1);
        switch (static_cast<RecordType>(p_[pos_])) {
            case RecordType::ObjectNull:
                ++pos_;
                v = Value{};
                return;
            case RecordType::MemberReference:
                ++pos_;
                return Reference(at, v);
            case RecordType::BinaryObjectString:
                ++pos_;
                if (depth > limits_.maxDepth) Fail("records nested too deeply", at);
                return Inline(v, StringRecord(at));
            case RecordType::ClassWithId:
                ++pos_;
                if (depth > limits_.maxDepth) Fail("records nested too deeply", at);
                return Inline(v, ClassWithIdRecord(at, depth));
            default:
                return ValueRecord(depth, nullptr, v);
        }
    }

    static void Inline(Value& v, uint32_t index) {
        v = Value{};
        v.lo = index;
        v.kind = Value::Kind::Object;
    }

    void Reference(size_t at, Value& v) {
        const int32_t id = I32();
        Charge(kReferenceCharge, at);
        references_.push_back({id, static_cast<uint32_t>(at)});  // the stream is below 4 GB
        v = Value{};
        v.Target(id);
        v.kind = Value::Kind::Reference;
    }

    uint32_t StringRecord(size_t at) {
        const int32_t id = I32();
        const std::string_view text = Lps();
        const uint32_t index = NewObject(id, Object::Kind::String, at);
        Object& o = doc_.objects[index];
        o.firstValue = static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(text.data()) - p_);
        o.classIndex = static_cast<uint32_t>(text.size());
        return index;
    }

    // An object of a class defined before: its record and values charged at once.
    uint32_t ClassWithIdRecord(size_t at, uint32_t depth) {
        Need(8);
        const int32_t id = Raw32();
        const int32_t metadataId = Raw32();
        const uint32_t classIndex = classOfObject_.Find(metadataId);
        if (classIndex == IdIndex::kNone)
            Fail("class metadata " + std::to_string(metadataId) + " not defined", at);
        const Plan plan = plans_[classIndex];
        const size_t count = plan.count;
        // The pool holds no more than the value limit, nor more than the budget pays for.
        if (count > ValuesLeft()) Fail("too many values", at);
        const uint32_t index = NewObject(id, Object::Kind::Class, at, count * kValueCharge);
        totalValues_ += count;
        if (count == 1 && IsWord(plan.steps[0])) {
            // A value type written in place (an enumeration): one 32-bit member, in a slot
            // shared with the objects of the same value.
            Need(4);
            const uint32_t first = SharedWord(plan.steps[0], static_cast<uint32_t>(Raw32()));
            Object& o = doc_.objects[index];
            o.classIndex = classIndex;
            o.firstValue = first;
            return index;
        }
        const auto first = static_cast<uint32_t>(doc_.values.size());
        doc_.values.Claim(count);
        return ClassMembers(index, classIndex, first, depth);
    }

    // One value record, a member or an array element, into `v`, a slot of the value pool
    // (which never moves: it is reserved for as many values as the budget allows). Null runs
    // are allowed only where `nulls` is given (array elements), and leave `v` for the caller.
    void ValueRecord(uint32_t depth, size_t* nulls, Value& v) {
        for (;;) {
            const size_t at = pos_;
            const uint8_t type = U8();
            switch (static_cast<RecordType>(type)) {
                case RecordType::ObjectNull:
                    v = Value{};
                    return;
                case RecordType::ObjectNullMultiple256:
                case RecordType::ObjectNullMultiple: {
                    if (!nulls) Fail("null run outside an array", at);
                    const size_t k = type == 13 ? U8() : static_cast<size_t>(Count("null count"));
                    if (k == 0) Fail("empty null run", at);
                    *nulls = k;
                    return;
                }
                case RecordType::MemberReference:
                    return Reference(at, v);
                case RecordType::MemberPrimitiveTyped: {
                    const uint8_t t = U8();
                    if (!ValidPrimitive(t)) Fail("bad primitive type " + std::to_string(t), at);
                    return Primitive(static_cast<PrimitiveType>(t), v);
                }
                case RecordType::BinaryLibrary:
                    Library();
                    continue;
                case RecordType::ClassWithId:
                case RecordType::SystemClassWithMembers:
                case RecordType::ClassWithMembers:
                case RecordType::SystemClassWithMembersAndTypes:
                case RecordType::ClassWithMembersAndTypes:
                case RecordType::BinaryObjectString:
                case RecordType::BinaryArray:
                case RecordType::ArraySinglePrimitive:
                case RecordType::ArraySingleObject:
                case RecordType::ArraySingleString:
                    return Inline(v, Referenceable(static_cast<RecordType>(type), depth));
                default:
                    Fail("record type " + std::to_string(type) + " not allowed as a value", at);
            }
        }
    }

    void Finish() {
        doc_.endOffset = pos_;
        // The budget is the stream's, not the file's: bytes after the end widen nothing.
        doc_.budget = Budget(limits_.BuildBudget(pos_));
        if (!doc_.budget.Charge(budget_.limit() - budget_.left()))
            Fail("the stream builds more than " + std::to_string(doc_.budget.limit()) +
                 " bytes, the budget for a stream of its size");
        for (const auto& [id, at] : references_)
            if (doc_.byId.Find(id) == IdIndex::kNone)
                Fail("reference to undefined object " + std::to_string(id), at);
        for (int32_t id : libraryRefs_)
            if (!doc_.libraries.count(id)) Fail("undefined library " + std::to_string(id));
        for (auto& c : doc_.classes)
            if (c.libraryId != -1) c.library = doc_.libraries.at(c.libraryId);
        if (doc_.byId.Find(doc_.rootId) == IdIndex::kNone)
            Fail("root object " + std::to_string(doc_.rootId) + " not defined");
    }

    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
    const Limits& limits_;
    Budget budget_;
    size_t totalValues_ = 0;
    Document doc_;
    IdIndex classOfObject_;
    // For each class, how each member is read: its primitive type, or None for a record.
    std::vector<std::vector<uint8_t>> steps_;
    // The same, flat: each class's steps and their number.
    struct Plan {
        const uint8_t* steps;
        uint32_t count;
    };
    std::vector<Plan> plans_;
    // The slot of a 32-bit primitive value of type `step` and these bits: one of a recent
    // object of the same, or a new one (counted already, so within the pool's reservation).
    uint32_t SharedWord(uint8_t step, uint32_t bits) {
        Word& w = words_[((bits * 0x9E3779B1u) >> 26 ^ step) & (kWords - 1)];
        if (w.slot != 0 && w.bits == bits && w.step == step) return w.slot - 1;
        const auto first = static_cast<uint32_t>(doc_.values.size());
        Value& v = *doc_.values.Claim(1);
        v.Bits(bits);
        v.kind = Value::Kind::Primitive;
        v.type = static_cast<PrimitiveType>(step);
        w = {bits, first + 1, step};
        return first;
    }
    struct Word {
        uint32_t bits = 0;
        uint32_t slot = 0;  // its index in the pool + 1; 0 for none
        uint8_t step = 0;
    };
    static constexpr size_t kWords = 64;
    Word words_[kWords];
    static bool IsWord(uint8_t step) {
        const auto t = static_cast<PrimitiveType>(step);
        return t == PrimitiveType::Int32 || t == PrimitiveType::UInt32 ||
               t == PrimitiveType::Single;
    }
    // Each reference's id and offset, checked once the stream has ended.
    std::vector<std::pair<int32_t, uint32_t>, PoolAllocator<std::pair<int32_t, uint32_t>>>
        references_;
    std::vector<int32_t> libraryRefs_;
};

}  // namespace

Document Read(std::span<const uint8_t> bytes, const Limits& limits) {
    return Parser(bytes, limits).Run();
}

// --- Writer ----------------------------------------------------------------------------------

namespace {
uint64_t Mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return x;
}
uint64_t HashOf(const std::pair<const void*, const void*>& k) {
    return Mix(reinterpret_cast<uintptr_t>(k.first) * 0x9e3779b97f4a7c15ull ^
               reinterpret_cast<uintptr_t>(k.second));
}

__extension__ using Wide = unsigned __int128;
// The two halves of the product folded together.
uint64_t Fold(uint64_t a, uint64_t b) {
    const Wide r = static_cast<Wide>(a) * b;
    return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
}
uint64_t Load64(const unsigned char* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
uint64_t Load32(const unsigned char* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
// A text's hash from its bytes read eight at a time (a text of up to 16 bytes in two reads),
// folded by wide products. Only this run's tables use it, so it may differ between machines.
uint64_t HashOf(std::string_view s) {
    constexpr uint64_t k0 = 0xa0761d6478bd642full, k1 = 0xe7037ed1a0b428dbull;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    uint64_t a = 0, b = 0, seed = k0 ^ n;
    if (n > 16) {
        const unsigned char* end = p + n;
        for (; end - p > 16; p += 16) seed = Fold(Load64(p) ^ k1, Load64(p + 8) ^ seed);
        a = Load64(end - 16);
        b = Load64(end - 8);
    } else if (n >= 8) {
        a = Load64(p);
        b = Load64(p + n - 8);
    } else if (n >= 4) {
        a = Load32(p);
        b = Load32(p + n - 4);
    } else if (n > 0) {
        a = uint64_t{p[0]} << 16 | uint64_t{p[n >> 1]} << 8 | p[n - 1];
    }
    return Fold(k1 ^ n, Fold(a ^ k1, b ^ seed));
}
// A table grows past 4 entries in 5 slots.
size_t SlotsFor(size_t entries) {
    return std::bit_ceil(std::max<size_t>(16, entries + entries / 4 + 1));
}
// A text slot: the top bits of the text's hash over the record's offset + 1.
constexpr unsigned kOffsetBits = 40;
constexpr uint64_t kOffsetMask = (uint64_t{1} << kOffsetBits) - 1;
// How many jobs ahead of the one written their texts are handed over.
constexpr size_t kAheadJobs = 8;
// Cleared ahead of the cursor at a time: well inside the caches.
constexpr size_t kClearAhead = 64u << 10;
const void* TextKey(int32_t id) {
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(static_cast<uint32_t>(id)));
}
}  // namespace

void Writer::RehashObjects(size_t slots) {
    // The job's place takes the low bits of a slot, so the table stays below 2^31 slots.
    if (slots > (size_t{1} << 31)) throw std::length_error("too many objects to write");
    objectSlots_.assign(slots, 0);
    const uint32_t low = static_cast<uint32_t>(slots - 1);
    for (size_t e = 0; e < jobs_.size(); ++e) {
        const uint64_t h = HashOf(jobs_[e].key());
        size_t i = static_cast<size_t>(h) & low;
        while (objectSlots_[i] != 0) i = (i + 1) & low;
        objectSlots_[i] = (static_cast<uint32_t>(h >> 32) & ~low) | static_cast<uint32_t>(e + 1);
    }
}

uint32_t Writer::FindOrAddJob(const Job& job, uint64_t h, bool& isNew) {
    if (SlotsFor(jobs_.size() + 1) > objectSlots_.size())
        RehashObjects(SlotsFor(2 * jobs_.size() + 1));
    const auto low = static_cast<uint32_t>(objectSlots_.size() - 1);
    const uint32_t tag = static_cast<uint32_t>(h >> 32) & ~low;
    const Key key = job.key();
    for (size_t i = static_cast<size_t>(h) & low;; i = (i + 1) & low) {
        uint32_t& slot = objectSlots_[i];
        if (slot == 0) {
            jobs_.push_back(job);
            slot = tag | static_cast<uint32_t>(jobs_.size());
            isNew = true;
            return static_cast<uint32_t>(jobs_.size() - 1);
        }
        if ((slot & ~low) == tag && jobs_[(slot & low) - 1].key() == key) {
            isNew = false;
            return (slot & low) - 1;
        }
    }
}

std::string_view Writer::TextAt(uint64_t offset) const {
    // A string record: its kind, its id, the text's length 7 bits a byte, the text.
    const uint8_t* p = out_.data() + offset + 5;
    size_t n = 0;
    for (unsigned shift = 0;; shift += 7) {
        const uint8_t b = *p++;
        n |= static_cast<size_t>(b & 0x7f) << shift;
        if (b < 0x80) break;
    }
    return {reinterpret_cast<const char*>(p), n};
}

int32_t Writer::IdAt(uint64_t offset) const {
    const uint8_t* p = out_.data() + offset + 1;
    return static_cast<int32_t>(uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 |
                                uint32_t{p[3]} << 24);
}

void Writer::RehashTexts(size_t slots) {
    std::vector<uint64_t, PoolAllocator<uint64_t>> old(slots, 0);
    old.swap(textSlots_);
    const size_t mask = slots - 1;
    for (const uint64_t known : old) {
        if (known == 0) continue;
        const uint64_t h = HashOf(TextAt((known & kOffsetMask) - 1));
        size_t i = static_cast<size_t>(h) & mask;
        while (textSlots_[i] != 0) i = (i + 1) & mask;
        textSlots_[i] = known;
    }
}

uint64_t Writer::FindOrAddText(std::string_view v, uint64_t h) {
    if (SlotsFor(texts_ + 1) > textSlots_.size()) RehashTexts(SlotsFor(2 * texts_ + 1));
    const uint64_t tag = h & ~kOffsetMask;
    const size_t mask = textSlots_.size() - 1;
    for (size_t i = static_cast<size_t>(h) & mask;; i = (i + 1) & mask) {
        uint64_t& slot = textSlots_[i];
        if (slot == 0) {
            const auto offset = static_cast<uint64_t>(cur_ - out_.data());
            if (offset >= kOffsetMask) throw std::length_error("save too large to write");
            slot = tag | (offset + 1);
            ++texts_;
            return kNewText;
        }
        if ((slot & ~kOffsetMask) == tag) {
            const uint64_t at = (slot & kOffsetMask) - 1;
            if (TextAt(at) == v) return at;
        }
    }
}

void Writer::Reserve(size_t objects, size_t texts) {
    jobs_.reserve(objects);
    if (SlotsFor(objects) > objectSlots_.size()) RehashObjects(SlotsFor(objects));
    if (SlotsFor(texts) > textSlots_.size()) RehashTexts(SlotsFor(texts));
}

void Writer::Grow(size_t n) {
    const auto used = static_cast<size_t>(cur_ - out_.data());
    if (used + n > out_.capacity())
        out_.reserve(std::max({used + n, 2 * out_.capacity(), size_t{4096}}));
    // Within the room reserved, cleared a little ahead of the cursor, so that the clearing and
    // the writing over it meet the same lines in the caches.
    out_.resize(std::min(out_.capacity(), std::max(used + n, out_.size() + kClearAhead)));
    cur_ = out_.data() + used;
    end_ = out_.data() + out_.size();
}

void Writer::Raw32(int32_t v) {
    Room(4);
    const auto u = static_cast<uint32_t>(v);
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(cur_, &u, 4);
    } else {
        cur_[0] = static_cast<uint8_t>(u);
        cur_[1] = static_cast<uint8_t>(u >> 8);
        cur_[2] = static_cast<uint8_t>(u >> 16);
        cur_[3] = static_cast<uint8_t>(u >> 24);
    }
    cur_ += 4;
}

void Writer::Lps(std::string_view s) {
    Room(5 + s.size());
    auto n = static_cast<uint32_t>(s.size());
    while (n >= 0x80) {
        *cur_++ = static_cast<uint8_t>(n | 0x80);
        n >>= 7;
    }
    *cur_++ = static_cast<uint8_t>(n);
    if (!s.empty()) std::memcpy(cur_, s.data(), s.size());
    cur_ += s.size();
}

// The standard formatter counts one id per lookup of a reference object (unless it is the
// object looked up just before) and gives a new object the count at its first lookup.
int32_t Writer::NextId(const Job& job, bool& isNew) {
    const Key key = job.key();
    if (key == previous_ && job.object != nullptr) {
        isNew = false;
        return previousId_;
    }
    Job fresh = job;
    fresh.id = currentId_++;
    const int32_t id = jobs_[FindOrAddJob(fresh, HashOf(key), isNew)].id;
    previous_ = key;
    previousId_ = id;
    return id;
}

int32_t Writer::LibraryId(std::string_view library) {
    auto it = libraries_.find(library);
    if (it != libraries_.end()) return it->second;
    const int32_t id = currentId_++;
    auto node = libraries_.emplace(library, id).first;
    previous_ = {&node->first, &libraries_};
    previousId_ = id;
    Byte(static_cast<uint8_t>(RecordType::BinaryLibrary));
    Raw32(id);
    Lps(library);
    return id;
}

void Writer::EnsureLibraries(const ClassDesc& cls) {
    if (!cls.library.empty()) LibraryId(cls.library);
    for (const auto& m : cls.members)
        if (m.binary == BinaryType::Class) LibraryId(m.typeLibrary);
}

void Writer::ClassHeader(int32_t id, const ClassDesc& cls) {
    KnownClass& known = known_[(reinterpret_cast<uintptr_t>(&cls) * 0x9e3779b97f4a7c15ull) >> 60];
    if (known.cls != &cls) {
        for (const auto& [written, metadataId] : metadata_)
            if (written == &cls) known = {&cls, metadataId};
    }
    if (known.cls == &cls) {
        Byte(static_cast<uint8_t>(RecordType::ClassWithId));
        Raw32(id);
        Raw32(known.id);
        return;
    }
    EnsureLibraries(cls);
    metadata_.emplace_back(&cls, id);
    known = {&cls, id};
    const bool system = cls.library.empty();
    Byte(static_cast<uint8_t>(system ? RecordType::SystemClassWithMembersAndTypes
                                     : RecordType::ClassWithMembersAndTypes));
    Raw32(id);
    Lps(cls.name);
    Raw32(static_cast<int32_t>(cls.members.size()));
    for (const auto& m : cls.members) Lps(m.name);
    for (const auto& m : cls.members) Byte(static_cast<uint8_t>(m.binary));
    for (const auto& m : cls.members) {
        switch (m.binary) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray:
                Byte(static_cast<uint8_t>(m.primitive));
                break;
            case BinaryType::SystemClass:
                Lps(m.typeName);
                break;
            case BinaryType::Class:
                Lps(m.typeName);
                Raw32(libraries_.at(std::string_view(m.typeLibrary)));
                break;
            default:
                break;
        }
    }
    if (!system) Raw32(libraries_.at(std::string_view(cls.library)));
}

void Writer::WriteRoot(const void* root, const ClassDesc& cls, Fn fn) {
    bool isNew = false;
    const int32_t rootId = NextId({root, &cls, fn, 0, false}, isNew);
    // Written through the cursor into room made as it goes; cut to what was written at the
    // end, also when a callback throws.
    cur_ = end_ = out_.data() + out_.size();
    struct Cut {
        Writer& w;
        ~Cut() {
            w.out_.resize(static_cast<size_t>(w.cur_ - w.out_.data()));
            w.cur_ = w.end_ = nullptr;
        }
    } cut{*this};
    Byte(static_cast<uint8_t>(RecordType::SerializedStreamHeader));
    Raw32(rootId);
    Raw32(-1);
    Raw32(1);
    Raw32(0);
    while (jobsDone_ < jobs_.size()) {
        // The texts of the jobs a few places ahead, while their slots are fetched; those of
        // jobs before this one that were not written as handed are dropped.
        for (const size_t until = std::min(jobs_.size(), jobsDone_ + kAheadJobs); aheadJob_ < until;
             ++aheadJob_) {
            const Job& next = jobs_[aheadJob_];
            if (!next.array && next.cls->ahead) next.cls->ahead(*this, next.object);
        }
        while (aheadFirst_ != aheadEnd_ && ahead_[aheadFirst_ % kAheadTexts].job < jobsDone_)
            ++aheadFirst_;
        const Job job = jobs_[jobsDone_++];
        if (job.array) {
            const ArrayJob array = arrays_[arraysDone_++];
            LibraryId(job.cls->library);
            Byte(static_cast<uint8_t>(RecordType::BinaryArray));
            Raw32(job.id);
            Byte(static_cast<uint8_t>(ArrayShape::Single));
            Raw32(1);
            Raw32(array.length);
            Byte(static_cast<uint8_t>(BinaryType::Class));
            Lps(job.cls->name);
            Raw32(libraries_.at(std::string_view(job.cls->library)));
            inArray_ = true;
            job.fn(*this, array.context);
            FlushNulls();
            inArray_ = false;
        } else {
            ClassHeader(job.id, *job.cls);
            job.fn(*this, job.object);
        }
    }
    Byte(static_cast<uint8_t>(RecordType::MessageEnd));
}

void Writer::FlushNulls() {
    if (pendingNulls_ == 0) return;
    if (pendingNulls_ == 1) {
        Byte(static_cast<uint8_t>(RecordType::ObjectNull));
    } else if (pendingNulls_ < 256) {
        Byte(static_cast<uint8_t>(RecordType::ObjectNullMultiple256));
        Byte(static_cast<uint8_t>(pendingNulls_));
    } else {
        Byte(static_cast<uint8_t>(RecordType::ObjectNullMultiple));
        Raw32(pendingNulls_);
    }
    pendingNulls_ = 0;
}

void Writer::Bool(bool v) {
    Byte(v ? 1 : 0);
}
void Writer::Int32(int32_t v) {
    Raw32(v);
}
void Writer::Int64(int64_t v) {
    const auto u = static_cast<uint64_t>(v);
    Raw32(static_cast<int32_t>(static_cast<uint32_t>(u)));
    Raw32(static_cast<int32_t>(static_cast<uint32_t>(u >> 32)));
}
void Writer::Single(float v) {
    Raw32(static_cast<int32_t>(std::bit_cast<uint32_t>(v)));
}

void Writer::Null() {
    if (inArray_) {
        ++pendingNulls_;
    } else {
        Byte(static_cast<uint8_t>(RecordType::ObjectNull));
    }
}

void Writer::String(const std::optional<std::string>& v) {
    if (!v) {
        Null();
        return;
    }
    String(std::string_view(*v));
}

void Writer::String(std::string_view v) {
    FlushNulls();
    // Equal texts are one string object, written once and referred to afterwards. A text is
    // known by its id, which no other text or object has.
    uint64_t h;
    if (const AheadText& a = ahead_[aheadFirst_ % kAheadTexts];
        aheadFirst_ != aheadEnd_ && a.data == v.data() && a.size == v.size()) {
        h = a.hash;
        ++aheadFirst_;
    } else {
        h = HashOf(v);
    }
    const uint64_t found = FindOrAddText(v, h);
    if (found == kNewText) {
        const int32_t id = currentId_++;
        previous_ = {TextKey(id), &textSlots_};
        previousId_ = id;
        Byte(static_cast<uint8_t>(RecordType::BinaryObjectString));
        Raw32(id);
        Lps(v);
        return;
    }
    const int32_t id = IdAt(found);
    const Key key{TextKey(id), &textSlots_};
    Byte(static_cast<uint8_t>(RecordType::MemberReference));
    if (previous_ == key) {
        Raw32(previousId_);
        return;
    }
    ++currentId_;  // the lookup counts, as a new text's id
    previous_ = key;
    previousId_ = id;
    Raw32(id);
}

void Writer::Object(const void* object, const ClassDesc& cls, Fn fn) {
    if (!object) {
        Null();
        return;
    }
    FlushNulls();
    bool isNew = false;
    const int32_t id = NextId({object, &cls, fn, 0, false}, isNew);
    Byte(static_cast<uint8_t>(RecordType::MemberReference));
    Raw32(id);
}

void Writer::ClassArray(const void* identity, const ClassDesc& elementClass, int32_t length,
                        const void* context, Fn fn) {
    FlushNulls();
    bool isNew = false;
    // Keyed apart from objects of the element class that might share the identity address.
    const int32_t id = NextId({identity, &elementClass, fn, 0, true}, isNew);
    if (isNew) arrays_.push_back({context, length});
    Byte(static_cast<uint8_t>(RecordType::MemberReference));
    Raw32(id);
}

void Writer::Ahead(std::string_view v) {
    if (aheadEnd_ - aheadFirst_ == kAheadTexts) return;
    const uint64_t h = HashOf(v);
    if (!textSlots_.empty())
        __builtin_prefetch(&textSlots_[static_cast<size_t>(h) & (textSlots_.size() - 1)], 1);
    ahead_[aheadEnd_++ % kAheadTexts] = {v.data(), v.size(), h, aheadJob_};
}

void Writer::ObjectAhead(const void* object, const ClassDesc& cls) {
    if (objectSlots_.empty()) return;
    const uint64_t h = HashOf(Key{object, &cls});
    __builtin_prefetch(&objectSlots_[static_cast<size_t>(h) & (objectSlots_.size() - 1)], 1);
}

void Writer::ValueObject(const ClassDesc& cls, const void* object, Fn fn) {
    FlushNulls();
    const int32_t id = -(currentId_++);
    ClassHeader(id, cls);
    fn(*this, object);
}

}  // namespace wy::nrbf
