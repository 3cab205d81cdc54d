#pragma once
// The .NET Remoting Binary Format: a reader that turns a stream into a generic graph of records
// (objects, arrays, strings, primitive values) and a writer that lays a graph out the way the
// standard binary formatter does, object ids and shared texts included. Binding these to typed
// records is the caller's business.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace wy::nrbf {

enum class RecordType : uint8_t {
    SerializedStreamHeader = 0,
    ClassWithId = 1,
    SystemClassWithMembers = 2,
    ClassWithMembers = 3,
    SystemClassWithMembersAndTypes = 4,
    ClassWithMembersAndTypes = 5,
    BinaryObjectString = 6,
    BinaryArray = 7,
    MemberPrimitiveTyped = 8,
    MemberReference = 9,
    ObjectNull = 10,
    MessageEnd = 11,
    BinaryLibrary = 12,
    ObjectNullMultiple256 = 13,
    ObjectNullMultiple = 14,
    ArraySinglePrimitive = 15,
    ArraySingleObject = 16,
    ArraySingleString = 17,
};

enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

enum class PrimitiveType : uint8_t {
    None = 0,
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

enum class ArrayShape : uint8_t {
    Single = 0,
    Jagged = 1,
    Rectangular = 2,
    SingleOffset = 3,
    JaggedOffset = 4,
    RectangularOffset = 5,
};

// The declared type of a member or of array elements.
struct MemberType {
    BinaryType binary = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::None;  // Primitive, PrimitiveArray
    std::string_view className;                     // SystemClass, Class
    int32_t libraryId = 0;                          // Class
};

// Hard limits that make hostile input fail fast. With the defaults any stream is read or
// refused within about 60 MB of memory (the stream and what it builds) and a fraction of a
// second; a real save file is a few kilobytes.
struct Limits {
    size_t maxBytes = 4u << 20;
    uint32_t maxDepth = 64;
    size_t maxObjects = 1u << 20;
    size_t maxArrayLength = 1u << 20;
    size_t maxTotalValues = 4u << 20;  // members and array elements of all objects together
    size_t maxStringBytes = 1u << 20;
    // What one stream may make its readers build, in bytes: the parsed records, then the bound
    // graph or its printout (texts copied at every place that refers to them, records, list
    // slots). A fixed allowance plus a multiple of the stream's size, so that a small file
    // cannot unfold into a huge graph; large saves need about 10 bytes for each byte read.
    size_t buildBase = 1u << 20;
    size_t buildPerByte = 12;

    size_t BuildBudget(size_t streamBytes) const { return buildBase + buildPerByte * streamBytes; }
};

// Counts what a read builds against its limit. Charged once per record, value run or text,
// never per byte.
class Budget {
  public:
    explicit Budget(size_t bytes) : limit_(bytes), left_(bytes) {}
    // False, charging nothing, when `bytes` would go past the limit.
    bool Charge(size_t bytes) {
        if (bytes > left_) return false;
        left_ -= bytes;
        return true;
    }
    size_t limit() const { return limit_; }
    size_t left() const { return left_; }

  private:
    size_t limit_;
    size_t left_;
};

class FormatError : public std::runtime_error {
  public:
    FormatError(const std::string& what, size_t offset)
        : std::runtime_error(what + " at byte " + std::to_string(offset)), offset_(offset) {}
    size_t offset() const { return offset_; }

  private:
    size_t offset_;
};

// Two words and two tags, packed into 10 bytes: a stream of a hundred thousand records holds
// millions of values, which the reader writes to fresh memory and its binder reads again.
struct [[gnu::packed]] Value {
    enum class Kind : uint8_t { Null, Primitive, Object, Reference };
    // Primitive: the value's little-endian bits, low word first (Char: code point); Object
    // (index in Document::objects) and Reference (object id): the low word.
    uint32_t lo = 0;
    uint32_t hi = 0;
    Kind kind = Kind::Null;
    PrimitiveType type = PrimitiveType::None;

    uint64_t Bits() const { return static_cast<uint64_t>(hi) << 32 | lo; }
    void Bits(uint64_t bits) {
        lo = static_cast<uint32_t>(bits);
        hi = static_cast<uint32_t>(bits >> 32);
    }
    int32_t Target() const { return static_cast<int32_t>(lo); }
    void Target(int32_t target) { lo = static_cast<uint32_t>(target); }

    bool IsNull() const { return kind == Kind::Null; }
    bool AsBool() const { return lo != 0; }
    int32_t AsInt32() const { return static_cast<int32_t>(lo); }
    int64_t AsInt64() const { return static_cast<int64_t>(Bits()); }
    float AsSingle() const;
    double AsDouble() const;
};

struct ClassInfo {
    std::string_view name;
    int32_t libraryId = -1;    // -1: a system class
    std::string_view library;  // the library's name, empty for a system class
    std::vector<std::string_view> memberNames;
    std::vector<MemberType> memberTypes;  // empty when the record carries no type information
};

// 16 bytes: a stream of a hundred thousand records holds close to a million of them.
struct Object {
    enum class Kind : uint8_t { Class, Array, String };
    Kind kind = Kind::Class;
    ArrayShape shape = ArrayShape::Single;  // Array
    RecordType arrayRecord = RecordType::BinaryArray;
    int32_t id = 0;
    // Class: index in Document::classes; Array: in Document::arrays; String: the text's length.
    uint32_t classIndex = 0;
    // Members of a class or elements of an array, in Document::values (as many as the class
    // has members or the array elements, see Document::ValuesOf; objects of a value type of
    // one 32-bit member, such as an enumeration, may share the slot of one of equal value);
    // String: the text's offset in the stream (Document::Text).
    uint32_t firstValue = 0;
};

static_assert(sizeof(Value) == 10 && sizeof(Object) == 16);
// What the budget charges for a value and an object: their sizes before they were packed.
constexpr size_t kValueCharge = 12;
constexpr size_t kObjectCharge = 20;

// Shape details of an array record.
struct ArrayInfo {
    std::vector<int32_t> lengths;
    std::vector<int32_t> lowerBounds;  // offset shapes only
    MemberType elementType;
    uint32_t valueCount = 0;  // elements, in Document::values
};

// Storage for the reader's pools and tables. Those of megabytes are mapped on their own and,
// where the system offers it, backed by huge pages: a save of a hundred thousand records fills
// tens of megabytes of records and values, and faulting those in one small page at a time costs
// as much as parsing the stream. Smaller ones come from the ordinary heap, and so do pools
// reserved ahead below `Mapped` bytes: they are mostly left untouched, and a huge page is
// cleared whole when first touched.
void* PoolAllocate(size_t bytes, size_t mappedFrom);
void PoolFree(void* p, size_t bytes, size_t mappedFrom);

// Zeroed memory: fresh pages mapped on their own (as above) for tables of megabytes, the heap's
// otherwise; what is never written is never touched.
void* ZeroedAllocate(size_t bytes);
void ZeroedFree(void* p, size_t bytes);

// For tables and lists grown to the size they need.
constexpr size_t kMappedTable = 2u << 20;
// For the pools reserved ahead for as much as the stream's budget allows.
constexpr size_t kMappedPool = 8u << 20;

template <class T, size_t Mapped = kMappedTable>
struct PoolAllocator {
    using value_type = T;
    template <class U>
    struct rebind {
        using other = PoolAllocator<U, Mapped>;
    };
    PoolAllocator() = default;
    template <class U>
    PoolAllocator(const PoolAllocator<U, Mapped>&) {}
    T* allocate(size_t n) { return static_cast<T*>(PoolAllocate(n * sizeof(T), Mapped)); }
    void deallocate(T* p, size_t n) { PoolFree(p, n * sizeof(T), Mapped); }
    template <class U>
    bool operator==(const PoolAllocator<U, Mapped>&) const {
        return true;
    }
};

// A pool of plain records reserved once, for a read's objects and values: slots are handed out
// without being cleared (the reader writes every field of each), and the pool never moves.
template <class T>
class Pool {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

  public:
    Pool() = default;
    Pool(Pool&& other) noexcept { Swap(other); }
    Pool& operator=(Pool&& other) noexcept {
        Pool(std::move(other)).Swap(*this);
        return *this;
    }
    ~Pool() {
        if (data_) PoolFree(data_, capacity_ * sizeof(T), kMappedPool);
    }
    // Once, before the first Claim.
    void Reserve(size_t n) {
        data_ = static_cast<T*>(PoolAllocate(n * sizeof(T), kMappedPool));
        capacity_ = n;
    }
    size_t Left() const { return capacity_ - size_; }
    size_t capacity() const { return capacity_; }
    // `n` slots, uninitialised; the caller keeps the pool within its reservation.
    T* Claim(size_t n) {
        T* first = data_ + size_;
        size_ += n;
        return first;
    }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    T* data() { return data_; }
    const T* data() const { return data_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    const T* begin() const { return data_; }
    const T* end() const { return data_ + size_; }

  private:
    void Swap(Pool& other) noexcept {
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(capacity_, other.capacity_);
    }
    T* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// Object ids to indices. The standard formatter hands out small ids in order from one count
// (positive for objects, negative for values written in place), so an id's magnitude is
// unique in its streams: ids live in one table indexed by the magnitude, no larger than four
// slots per entry and an allowance, each slot telling the sign of the id it holds, and any
// other id (one whose slot the other sign took first, one too large) in a map.
class IdIndex {
  public:
    static constexpr uint32_t kNone = UINT32_MAX;
    // Room for the ids of `entries` objects of a stream of `streamBytes`, reserved at once:
    // the table never moves, and what of it no id reaches is never touched. The allowance
    // grows with the stream, since a list's items take their ids before the texts they hold.
    void Reserve(size_t entries, size_t streamBytes);
    // False, changing nothing, when the id is there already.
    bool Insert(int32_t id, uint32_t index) {
        // The usual case, inline: a free slot the table covers.
        const uint64_t at = Magnitude(id);
        if (at != 0 && at < covered_)
            if (uint32_t& slot = table_[static_cast<size_t>(at)]; slot == 0) {
                slot = Slot(id, index);
                ++count_;
                return true;
            }
        return InsertOther(id, index);
    }
    // The index, or kNone.
    uint32_t Find(int32_t id) const {
        // The usual case, inline: an id in its slot (slot 0 is never used), or a slot below
        // the map's ids that no id took.
        const uint64_t at = Magnitude(id);
        if (at != 0 && at < table_.size()) {
            const uint32_t slot = table_[static_cast<size_t>(at)];
            if (slot != 0 && (slot & 1) == (id < 0)) return (slot >> 1) - 1;
            if (slot == 0 && at < covered_) return kNone;
        }
        return FindOther(id);
    }

  private:
    static uint64_t Magnitude(int32_t id) {
        return id > 0 ? static_cast<uint64_t>(id)
                      : static_cast<uint64_t>(-static_cast<int64_t>(id));
    }
    // (index + 1) over the sign bit; an index stays below 2^31 - 1 (a stream is below 4 GB,
    // and its budget pays for far fewer objects).
    static uint32_t Slot(int32_t id, uint32_t index) {
        return (index + 1) << 1 | static_cast<uint32_t>(id < 0);
    }
    bool InsertOther(int32_t id, uint32_t index);
    uint32_t FindOther(int32_t id) const;
    // Slots that read zero until set; grown without being cleared (their memory comes zeroed).
    class Table {
      public:
        Table() = default;
        Table(Table&& other) noexcept { Swap(other); }
        Table& operator=(Table&& other) noexcept {
            Table(std::move(other)).Swap(*this);
            return *this;
        }
        ~Table();
        void Reserve(size_t n);
        void resize(size_t n);  // grows only
        size_t size() const { return size_; }
        uint32_t& operator[](size_t i) { return data_[i]; }
        uint32_t operator[](size_t i) const { return data_[i]; }

      private:
        void Swap(Table& other) noexcept {
            std::swap(data_, other.data_);
            std::swap(size_, other.size_);
            std::swap(capacity_, other.capacity_);
        }
        uint32_t* data_ = nullptr;
        size_t size_ = 0;
        size_t capacity_ = 0;
    };

    // Takes what the table now reaches as covered, first moving over the ids of the map it
    // reaches each time it has doubled.
    void Cover();

    Table table_;  // Slot(id, index), or 0 for none
    std::unordered_map<int32_t, uint32_t> others_;
    // Below it, an id is in its slot, or in the map only when its slot holds the other sign.
    uint64_t covered_ = 0;
    // The smallest magnitude of an id of the map whose slot is free or beyond the table.
    uint64_t otherMin_ = UINT64_MAX;
    size_t swept_ = 0;  // the table's size when the map was last moved over
    size_t allowance_ = 4096;
    size_t count_ = 0;
};

// A parsed stream. Names and texts are views into the bytes it was read from, which must
// outlive it.
struct Document {
    const uint8_t* stream = nullptr;  // the bytes read
    int32_t rootId = 0;
    int32_t headerId = 0;
    Pool<Object> objects;
    std::vector<ClassInfo> classes;
    std::vector<ArrayInfo> arrays;
    Pool<Value> values;
    IdIndex byId;
    std::unordered_map<int32_t, std::string_view> libraries;
    std::vector<std::string_view> decimals;  // Decimal primitive texts; Value::bits indexes them
    size_t endOffset = 0;                    // just past the message end
    // What is left of the stream's build budget (counted up to the message end) after parsing,
    // for whatever binds it.
    Budget budget{0};

    std::span<const Value> ValuesOf(const Object& o) const {
        size_t count = 0;
        if (o.kind == Object::Kind::Class)
            count = classes[o.classIndex].memberNames.size();
        else if (o.kind == Object::Kind::Array)
            count = arrays[o.classIndex].valueCount;
        if (count == 0) return {};
        return {values.data() + o.firstValue, count};
    }
    // The first of an object's values (ValuesOf), for an object that has some.
    const Value* ValuesAt(const Object& o) const { return values.data() + o.firstValue; }
    // A string object's text (a view into the stream), empty for other objects.
    std::string_view Text(const Object& o) const {
        if (o.kind != Object::Kind::String) return {};
        return {reinterpret_cast<const char*>(stream) + o.firstValue, o.classIndex};
    }
    const ArrayInfo& ArrayOf(const Object& o) const { return arrays[o.classIndex]; }

    const Object* Find(int32_t id) const {
        const uint32_t index = byId.Find(id);
        return index == IdIndex::kNone ? nullptr : &objects[index];
    }
    // The object a member or element value designates (inline or by reference), or null.
    [[gnu::always_inline]] const Object* Resolve(const Value& value) const {
        if (value.kind == Value::Kind::Object) return &objects[value.lo];
        if (value.kind == Value::Kind::Reference) return Find(value.Target());
        return nullptr;
    }
    const Object* Root() const { return Find(rootId); }
    const ClassInfo& ClassOf(const Object& object) const { return classes[object.classIndex]; }
    // Library name of a class, or empty for a system class; null for an unknown library id.
    const std::string_view* LibraryName(int32_t libraryId) const;
};

// Reads one stream; bytes after the message end are ignored. Throws FormatError, also when
// the stream would build more than Limits::BuildBudget allows.
Document Read(std::span<const uint8_t> bytes, const Limits& limits = {});

// --- Writing ---------------------------------------------------------------------------------

struct MemberDesc {
    std::string name;
    BinaryType binary = BinaryType::Primitive;
    PrimitiveType primitive = PrimitiveType::None;
    std::string typeName;     // SystemClass, Class
    std::string typeLibrary;  // Class: library display name
};

class Writer;

// A class as the writer lays it out. Descriptions must outlive the writer that uses them.
struct ClassDesc {
    std::string name;
    std::string library;  // empty for a system class
    std::vector<MemberDesc> members;
    // Optional: hands an object's texts to Writer::Ahead in the order its callback writes them.
    // The writer calls it a few objects before the object's turn.
    void (*ahead)(Writer&, const void* object) = nullptr;
};

// Writes values in member order from per-object callbacks, assigning object ids, sharing equal
// texts and queueing referenced objects as the standard formatter does. Texts and objects passed
// in must stay alive until WriteRoot returns.
class Writer {
  public:
    using Fn = void (*)(Writer&, const void* object);

    explicit Writer(std::vector<uint8_t>& out) : out_(out) {}

    // Room for about `objects` objects and `texts` distinct texts, so the tables never grow.
    void Reserve(size_t objects, size_t texts);

    // Writes the whole stream: header, the root, every object it reaches, message end. The
    // bytes are appended to the vector given to the constructor.
    void WriteRoot(const void* root, const ClassDesc& cls, Fn fn);

    // Member values (or array elements), in order.
    void Bool(bool v);
    void Int32(int32_t v);
    void Int64(int64_t v);
    void Single(float v);
    void Null();
    void String(const std::optional<std::string>& v);
    void String(std::string_view v);
    // A reference-type object: written later, referenced here.
    void Object(const void* object, const ClassDesc& cls, Fn fn);
    // An array of class instances with `length` slots; fn writes each slot (Null or Object).
    void ClassArray(const void* identity, const ClassDesc& elementClass, int32_t length,
                    const void* context, Fn fn);
    // A value type (such as an enumeration) written in place.
    void ValueObject(const ClassDesc& cls, const void* object, Fn fn);

    // A text an object queued a few places ahead will write, unchanged and from the same place
    // (see ClassDesc::ahead): its hash is worked out and its slot in the table of texts fetched
    // now, while the objects before it are written.
    void Ahead(std::string_view v);
    // An object soon to be passed to Object: its slot in the table of objects is fetched now.
    void ObjectAhead(const void* object, const ClassDesc& cls);

  private:
    using Key = std::pair<const void*, const void*>;

    // An object or array given an id, in the order of first lookup, which is also the order
    // they are written in: the list of objects known and the queue of those still to write are
    // one list.
    struct Job {
        const void* object;  // an array: its identity
        const ClassDesc* cls;
        Fn fn;
        int32_t id;
        bool array;
        Key key() const { return {object, array ? cls + 1 : cls}; }
    };
    struct ArrayJob {
        const void* context;
        int32_t length;
    };

    // Jobs by key, in open-addressed slots of 32 bits: the job's place + 1 in the bits that
    // number the slots, a tag of the key's hash in the bits above.
    uint32_t FindOrAddJob(const Job& job, uint64_t h, bool& isNew);
    void RehashObjects(size_t slots);
    // Texts written, in open-addressed slots of 64 bits: 24 bits of the text's hash over the
    // offset + 1 of its string record in the output, which holds the text's id and bytes. A new
    // text reads and writes its one slot and nothing else.
    static constexpr uint64_t kNewText = UINT64_MAX;
    // The offset of the record of a text equal to `v` (hash `h`), or kNewText after taking a
    // slot for the record about to be written at the cursor.
    uint64_t FindOrAddText(std::string_view v, uint64_t h);
    void RehashTexts(size_t slots);
    std::string_view TextAt(uint64_t offset) const;
    int32_t IdAt(uint64_t offset) const;

    int32_t NextId(const Job& job, bool& isNew);
    int32_t LibraryId(std::string_view library);
    void EnsureLibraries(const ClassDesc& cls);
    void ClassHeader(int32_t id, const ClassDesc& cls);
    void FlushNulls();
    // Room for `n` more bytes at cur_.
    void Room(size_t n) {
        if (static_cast<size_t>(end_ - cur_) < n) Grow(n);
    }
    void Grow(size_t n);
    void Byte(uint8_t b) {
        Room(1);
        *cur_++ = b;
    }
    void Raw32(int32_t v);
    void Lps(std::string_view s);

    std::vector<uint8_t>& out_;
    // The output is written through a cursor into out_, which is cleared (as a vector must be)
    // a little at a time just ahead of the cursor, within room reserved ahead, and cut to what
    // was written when the stream ends.
    uint8_t* cur_ = nullptr;
    uint8_t* end_ = nullptr;
    int32_t currentId_ = 1;
    Key previous_{nullptr, nullptr};
    int32_t previousId_ = 0;
    std::vector<Job, PoolAllocator<Job>> jobs_;
    size_t jobsDone_ = 0;
    std::vector<ArrayJob> arrays_;  // what the arrays among the jobs write, in order
    size_t arraysDone_ = 0;
    std::vector<uint32_t, PoolAllocator<uint32_t>> objectSlots_;
    std::vector<uint64_t, PoolAllocator<uint64_t>> textSlots_;
    size_t texts_ = 0;
    std::unordered_map<std::string_view, int32_t> libraries_;
    std::vector<std::pair<const ClassDesc*, int32_t>> metadata_;
    // The metadata ids of recently written classes, by address.
    struct KnownClass {
        const ClassDesc* cls = nullptr;
        int32_t id = 0;
    };
    KnownClass known_[16];
    // Texts handed to Ahead, oldest first, with the place of the job that writes them.
    struct AheadText {
        const char* data;
        size_t size;
        uint64_t hash;
        size_t job;
    };
    static constexpr size_t kAheadTexts = 64;
    AheadText ahead_[kAheadTexts];
    size_t aheadFirst_ = 0, aheadEnd_ = 0;  // counted from the start, taken mod kAheadTexts
    size_t aheadJob_ = 0;                   // jobs up to here have handed their texts
    int32_t pendingNulls_ = 0;
    bool inArray_ = false;
};

}  // namespace wy::nrbf
