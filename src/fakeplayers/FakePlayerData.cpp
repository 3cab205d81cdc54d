/*
 * Turns parsed JSON into the fake player records through from_json overloads, which nlohmann::json
 * finds when get<T>() is called. An overload first insists on an object and then copies the known
 * keys one by one, so errors surface as exceptions for the caller to catch.
 */
#include "fakeplayers/FakePlayerData.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace wy {

namespace {

template <class V>
void Read(const nlohmann::json& j, const char* key, V& out) {
    auto it = j.find(key);
    // Null is treated like a missing key, because converting null to a string or number would
    // throw.
    if (it == j.end() || it->is_null()) return;
    it->get_to(out);
}

void RequireObject(const nlohmann::json& j, const char* what) {
    if (!j.is_object()) throw std::runtime_error(std::string(what) + " must be an object");
}

}  // namespace

void from_json(const nlohmann::json& j, FakePlayerData& v) {
    RequireObject(j, "a name entry");
    Read(j, "name", v.name);
    Read(j, "country", v.country);
    Read(j, "countryCode", v.countryCode);
    Read(j, "ipAddress", v.ipAddress);
}

void from_json(const nlohmann::json& j, NameDatas& v) {
    RequireObject(j, "the name list");
    // Emptied before the lookup, so an answer without "items" gives an empty list and not the
    // previous contents.
    v.items.clear();
    auto it = j.find("items");
    if (it == j.end()) return;
    if (!it->is_array()) throw std::runtime_error("\"items\" must be a list");
    for (const auto& e : *it) {
        auto item = std::make_shared<FakePlayerData>();
        // A bad entry throws here and ends the whole list.
        from_json(e, *item);
        v.items.push_back(item);
    }
}

void from_json(const nlohmann::json& j, GeoData& v) {
    RequireObject(j, "the answer");
    Read(j, "status", v.status);
    Read(j, "country", v.country);
    Read(j, "countryCode", v.countryCode);
    Read(j, "region", v.region);
    Read(j, "regionName", v.regionName);
    Read(j, "city", v.city);
    Read(j, "zip", v.zip);
    Read(j, "lat", v.lat);
    Read(j, "lon", v.lon);
    Read(j, "timezone", v.timezone);
    Read(j, "isp", v.isp);
    Read(j, "org", v.org);
    Read(j, "query", v.query);
}

}  // namespace wy
