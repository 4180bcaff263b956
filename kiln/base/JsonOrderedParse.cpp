#include "kiln/base/JsonOrderedParse.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace System::Json {

namespace {

using nlohmann::ordered_json;

// An object's members while it is read. Its keys are not const (unlike the
// ordered map's), so the vector moves them when it grows instead of copying
// every value below them.
using Members = std::vector<std::pair<std::string, ordered_json>>;

// Objects with fewer members are searched key by key: cheaper than hashing.
constexpr std::size_t kIndexedFrom = 16;
constexpr std::size_t kFirstIndexSlots = 64;

std::size_t HashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

// Positions of an object's members by key: open addressing with linear
// probing, at most half full.
class MemberIndex {
public:
    bool Built() const { return !m_Slots.empty(); }

    void Build(const Members& members) {
        for (std::size_t i = 0; i < members.size(); ++i) Add(HashOf(members[i].first), i);
    }

    // The member's position, or kMissing.
    std::size_t Find(const Members& members, std::string_view key, std::size_t hash) const {
        const std::size_t mask = m_Slots.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = m_Slots[i];
            if (slot.position == kMissing) return kMissing;
            if (slot.hash == hash && members[slot.position].first == key) return slot.position;
        }
    }

    void Add(std::size_t hash, std::size_t position) {
        if ((m_Used + 1) * 2 > m_Slots.size()) Grow();
        Place(hash, position);
    }

    void Clear() {
        m_Slots.clear();
        m_Used = 0;
    }

    static constexpr std::size_t kMissing = SIZE_MAX;

private:
    struct Slot {
        std::size_t hash = 0;
        std::size_t position = kMissing;
    };

    void Place(std::size_t hash, std::size_t position) {
        const std::size_t mask = m_Slots.size() - 1;
        std::size_t i = hash & mask;
        while (m_Slots[i].position != kMissing) i = (i + 1) & mask;
        m_Slots[i] = Slot{hash, position};
        ++m_Used;
    }

    void Grow() {
        std::vector<Slot> old = std::move(m_Slots);
        m_Slots.assign(old.empty() ? kFirstIndexSlots : old.size() * 2, Slot{});
        m_Used = 0;
        for (const Slot& slot : old) {
            if (slot.position != kMissing) Place(slot.hash, slot.position);
        }
    }

    std::vector<Slot> m_Slots;
    std::size_t m_Used = 0;
};

struct OpenObject {
    Members members;
    MemberIndex index;
    std::size_t current = 0; // the member whose value is read next
};
// The stack of open objects may grow while values point into their members.
static_assert(std::is_nothrow_move_constructible_v<OpenObject>);

// nlohmann's SAX events to an ordered_json. An open array is filled in place;
// an open object collects its members apart and is moved into its slot when
// it closes. Slots stay put while they are open: a container's storage grows
// only when it gets a new element, and then none of its children is open.
class OrderedBuilder {
public:
    explicit OrderedBuilder(ordered_json& root) : m_Root(root) {}

    bool null() {
        Put(nullptr);
        return true;
    }
    bool boolean(bool value) {
        Put(value);
        return true;
    }
    bool number_integer(ordered_json::number_integer_t value) {
        Put(value);
        return true;
    }
    bool number_unsigned(ordered_json::number_unsigned_t value) {
        Put(value);
        return true;
    }
    bool number_float(ordered_json::number_float_t value, const std::string&) {
        Put(value);
        return true;
    }
    bool string(std::string& value) {
        Put(std::move(value));
        return true;
    }
    // JSON text has no binary values; kept for the SAX interface.
    bool binary(ordered_json::binary_t& value) {
        Put(ordered_json::binary(std::move(value)));
        return true;
    }

    bool start_object(std::size_t) {
        ordered_json* slot = Put(nullptr);
        m_Open.push_back({slot, true});
        if (m_ObjectDepth == m_Objects.size()) m_Objects.emplace_back();
        ++m_ObjectDepth;
        return true;
    }

    bool key(std::string& name) {
        OpenObject& object = Innermost();
        Members& members = object.members;
        std::size_t found = MemberIndex::kMissing;
        std::size_t hash = 0;
        if (object.index.Built() || members.size() >= kIndexedFrom) {
            if (!object.index.Built()) object.index.Build(members);
            hash = HashOf(name);
            found = object.index.Find(members, name, hash);
        } else {
            for (std::size_t i = 0; i < members.size(); ++i) {
                if (members[i].first == name) {
                    found = i;
                    break;
                }
            }
        }
        if (found != MemberIndex::kMissing) {
            object.current = found; // a repeated key: its value replaces the first one's, in place
            return true;
        }
        object.current = members.size();
        members.emplace_back(std::move(name), ordered_json());
        if (object.index.Built()) object.index.Add(hash, object.current);
        return true;
    }

    bool end_object() {
        OpenObject& open = Innermost();
        ordered_json object(ordered_json::value_t::object);
        auto& map = object.get_ref<ordered_json::object_t&>();
        map.reserve(open.members.size());
        for (auto& [name, value] : open.members) map.emplace_back(std::move(name), std::move(value));
        open.members.clear();
        open.index.Clear();
        open.current = 0;
        --m_ObjectDepth;
        *m_Open.back().slot = std::move(object);
        m_Open.pop_back();
        return true;
    }

    bool start_array(std::size_t) {
        ordered_json* slot = Put(ordered_json::value_t::array);
        m_Open.push_back({slot, false});
        return true;
    }

    bool end_array() {
        m_Open.pop_back();
        return true;
    }

    // The exception's own type is kept, as nlohmann's parse throws it.
    template <class Exception>
    bool parse_error(std::size_t, const std::string&, const Exception& error) {
        throw error;
    }

private:
    struct Open {
        ordered_json* slot;
        bool object;
    };

    OpenObject& Innermost() { return m_Objects[m_ObjectDepth - 1]; }

    template <class Value>
    ordered_json* Put(Value&& value) {
        if (m_Open.empty()) {
            m_Root = ordered_json(std::forward<Value>(value));
            return &m_Root;
        }
        if (!m_Open.back().object) {
            auto& array = m_Open.back().slot->get_ref<ordered_json::array_t&>();
            array.emplace_back(std::forward<Value>(value));
            return &array.back();
        }
        OpenObject& object = Innermost();
        ordered_json& member = object.members[object.current].second;
        member = ordered_json(std::forward<Value>(value));
        return &member;
    }

    ordered_json& m_Root;
    std::vector<Open> m_Open;
    // Open objects, innermost at m_ObjectDepth - 1; the ones beyond are kept
    // for their storage, which the next object at that depth reuses.
    std::vector<OpenObject> m_Objects;
    std::size_t m_ObjectDepth = 0;
};

} // namespace

nlohmann::ordered_json ParseOrdered(std::string_view text) {
    ordered_json root;
    OrderedBuilder builder(root);
    ordered_json::sax_parse(text.begin(), text.end(), &builder, ordered_json::input_format_t::json, true, false);
    return root;
}

} // namespace System::Json
