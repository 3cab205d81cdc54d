#include "AdsTestKit.h"

namespace wy::test {
namespace {

TEST(AdsVocabulary, NamesAndValuesAreTheExternalOnes) {
    EXPECT_EQ(Name(AdMediation::ADMOB), "ADMOB");
    EXPECT_EQ(static_cast<int>(AdMediation::ADMOB), 4);
    EXPECT_EQ(Name(AdMediation::IRON | AdMediation::ADMOB), "5");
    EXPECT_EQ(Name(AdEvent::LoadAvaiable), "LoadAvaiable");
    EXPECT_EQ(Name(AdEvent::Exception), "Exception");
    EXPECT_EQ(static_cast<int>(AdEvent::ShowNotTime), 16);
    EXPECT_EQ(Name(AdType::InterBanner), "InterBanner");
    EXPECT_EQ(static_cast<int>(AdType::Native), 10);
    EXPECT_EQ(Name(BannerPos::BottomCenter), "BottomCenter");
}

}  // namespace
}  // namespace wy::test
