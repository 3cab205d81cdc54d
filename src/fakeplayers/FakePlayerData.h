#pragma once
// The records of computer-made players: a name with its country, the entry shown in rankings,
// the shape of the name resource and the geolocation service's answer.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wy {

class FakePlayerData {
  public:
    virtual ~FakePlayerData() = default;
    std::string name;
    std::string country;      // lower case when it comes from the lookup
    std::string countryCode;  // two letters; empty while the country is unknown
    std::string ipAddress;
};

class FakePlayerBase : public FakePlayerData {
  public:
    bool isPlayer = false;  // the real player's own entry
    int32_t order = -1;     // rank shown in lists (1 = first); -1 for none
    std::string avatar;     // flag or avatar sprite

    std::shared_ptr<FakePlayerBase> Clone() const {
        return std::make_shared<FakePlayerBase>(*this);
    }
};

// The name resource: {"items": [{"name", "country", "countryCode", "ipAddress"}, ...]}.
struct NameDatas {
    std::vector<std::shared_ptr<FakePlayerData>> items;
};

struct GeoData {
    static constexpr const char* SuccessResult = "success";
    std::string status, country, countryCode, region, regionName, city, zip;
    double lat = 0, lon = 0;
    std::string timezone, isp, org, query;
};

// Missing keys keep their defaults; a value of the wrong type throws.
void from_json(const nlohmann::json& j, FakePlayerData& v);
void from_json(const nlohmann::json& j, NameDatas& v);
void from_json(const nlohmann::json& j, GeoData& v);

}  // namespace wy
