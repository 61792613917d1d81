// The desktop station's part in the network: its settings file, the merged picture of
// every station's reports, and the station that publishes and listens (on a fake link).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "network/NetworkStation.h"
#include "network/Reports.h"
#include "support/TempFolder.h"

namespace harkola {
namespace {

using test::kBaseUtc;
using test::reportAt;

SlotReport at(const std::string& station, const std::string& locator, std::int64_t start, int band, bool heard,
              double clockMs = 12) {
  SlotReport r = reportAt(station, start, band, heard);
  r.locator = locator;
  r.clockAheadMs = clockMs;
  return r;
}

// --- settings ---------------------------------------------------------------------------

TEST(NetworkSettings, KeptInAFileOfItsOwnReadableByItsOwnerOnly) {
  test::TempFolder dir;
  EXPECT_EQ(kNetworkSettingsFile.load(dir.path), NetworkSettings{});  // no file: nothing shared
  NetworkSettings s{true, true, "mqtts://broker.example.org", "oh2xyz", "p,a'ss w", "OH2XYZ/P", "KP20lb", true,
                    "postgresql://collector/harkola"};
  ASSERT_TRUE(kNetworkSettingsFile.save(dir.path, s));
  EXPECT_EQ(kNetworkSettingsFile.load(dir.path), s);
  struct stat st {};
  ASSERT_EQ(::stat(kNetworkSettingsFile.path(dir.path).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  // Unknown keys and damaged values give way to the defaults.
  const NetworkSettings odd = parseNetworkSettings("\"Publish\",\"yes\"\r\n\"Colour\",\"red\"\r\n\"Broker\"");
  EXPECT_EQ(odd, NetworkSettings{});
}

// What is missing or wrong, by the start of the message ("" for nothing).
TEST(NetworkSettings, ProblemsSayWhatIsMissing) {
  const std::pair<NetworkSettings, const char*> rows[] = {
      {{}, ""},
      {{true, false, "mqtt://127.0.0.1:1883", "", "", "oh2xyz", "kp20", false, ""}, ""},
      {{false, true, "mqtt://h", "", "", "", "", false, ""}, ""},  // watching needs no callsign
      {{false, true, "", "", "", "", "", false, ""}, "Give the broker"},
      {{false, true, "http://h", "", "", "", "", false, ""}, "The broker"},
      {{true, false, "mqtt://h", "", "", "", "KP20", false, ""}, "Give the station's callsign"},
      {{true, false, "mqtt://h", "", "", "OH2XYZ", "", false, ""}, "Give the station's locator"},
      {{true, false, "mqtt://h", "", "", "OH2XYZ", "KP20", true, ""}, "Give a 6-character"},
      {{false, false, "", "", "pa\"ss", "", "", false, ""}, "The settings may not hold"}};
  for (const auto& [settings, problem] : rows) {
    const std::string p = networkSettingsProblem(settings);
    EXPECT_EQ(p.substr(0, std::string(problem).size()), problem) << p;
    EXPECT_EQ(p.empty(), std::string(problem).empty()) << p;
  }
}

TEST(NetworkSettings, TheLoginFieldsTakeThePlaceOfTheUrlsAndOnlyTheChosenLocatorIsSent) {
  NetworkSettings s{true, false, "mqtt://anna:old@broker:1884", "oh2xyz", "new", "oh2xyz", "KP20lb", false, ""};
  BrokerAddress b;
  std::string error;
  ASSERT_TRUE(brokerOf(s, b, error)) << error;
  EXPECT_EQ(std::tie(b.host, b.port, b.user, b.password), std::make_tuple("broker", 1884, "oh2xyz", "new"));
  EXPECT_EQ(identityOf(s, "sensitive", "5").locator, "KP20");
  s.fullLocator = true;
  EXPECT_EQ(identityOf(s, "sensitive", "5").locator, "KP20lb");
  EXPECT_EQ(identityOf(s, "sensitive", "5").callsign, "OH2XYZ");
}

// --- the merged picture -----------------------------------------------------------------

class Picture : public ::testing::Test {
 protected:
  // Beacon 1 on 14 MHz at the cycle start, beacon 2 in the next slot.
  NetworkSummary summary(std::int64_t period = 900, double withinKm = 0) {
    NetworkFilter f;
    f.periodSeconds = period;
    f.home = GeoPoint{60.17, 24.94};  // Helsinki
    f.withinKm = withinKm;
    return pic.summarise(f, kBaseUtc + 120);
  }
  NetworkPicture pic;
};

TEST_F(Picture, CountsStationsThatHeardAndThatListenedEachReportOnce) {
  ASSERT_TRUE(pic.add(at("OH2XYZ", "KP20", kBaseUtc, 0, true)));
  EXPECT_FALSE(pic.add(at("OH2XYZ", "KP20", kBaseUtc, 0, true)));  // sent again after a lost connection
  ASSERT_TRUE(pic.add(at("G4ABC", "IO91", kBaseUtc, 0, false)));
  ASSERT_TRUE(pic.add(at("VK2XX", "QF56", kBaseUtc, 0, true)));
  ASSERT_TRUE(pic.add(at("VK2XX", "QF56", kBaseUtc + 10, 0, true)));
  const NetworkSummary s = summary();
  const NetworkCell& c = s.cell(1, 0);
  EXPECT_EQ(std::pair(c.heardBy, c.listenedBy), std::pair(2, 3));
  EXPECT_EQ(networkCellText(c), "2/3");
  EXPECT_EQ(networkCellText(s.cell(1, 1)), "");  // nobody listened on 18 MHz
  EXPECT_EQ(s.reports, 4u);
  ASSERT_EQ(s.stations.size(), 3u);
  EXPECT_EQ(s.stations[0].callsign, "G4ABC");  // by callsign
  const std::string tip = networkCellTooltip(s, 1, 0, false);
  EXPECT_NE(tip.find("Heard by 2 of 3 stations"), std::string::npos) << tip;
  EXPECT_NE(tip.find("OH2XYZ  KP20  "), std::string::npos) << tip;
  EXPECT_EQ(tip.find("G4ABC"), std::string::npos) << tip;  // listened, did not hear
  const NetworkStationView& vk = s.stations[2];
  ASSERT_EQ(vk.paths.size(), 2u);  // beacon 1 and beacon 2, both on 14 MHz
  EXPECT_EQ(std::pair(vk.paths[0].beacon, vk.paths[1].beacon), std::pair(1, 2));
  EXPECT_NEAR(*vk.km, 14900, 300);
}

TEST_F(Picture, AStationWhoseClockIsOffIsMarkedAndNotMerged) {
  ASSERT_TRUE(pic.add(at("OH2XYZ", "KP20", kBaseUtc, 0, true)));
  ASSERT_TRUE(pic.add(at("W1AW", "FN31", kBaseUtc, 0, true, -2500)));
  ASSERT_TRUE(pic.add(at("W1AW", "FN31", kBaseUtc + 10, 0, true, 2001)));
  ASSERT_TRUE(pic.add(at("K1ZZ", "FN42", kBaseUtc, 0, true, 1999)));  // within the tolerance
  const NetworkSummary s = summary();
  EXPECT_EQ(std::tuple(s.cell(1, 0).heardBy, s.cell(1, 0).listenedBy, s.clockOffStations, s.clockOffReports),
            std::tuple(2, 2, 1, 2u));
  const auto w1 = std::find_if(s.stations.begin(), s.stations.end(), [](auto& v) { return v.callsign == "W1AW"; });
  ASSERT_NE(w1, s.stations.end());  // listed ...
  EXPECT_TRUE(w1->clockOff && w1->paths.empty());  // ... without paths
  const std::string text = networkStationText(*w1, false);
  EXPECT_NE(text.find("clock 2.0 s ahead of the beacons: results not merged"), std::string::npos) << text;
}

TEST_F(Picture, PeriodDistanceAndAgeDecideWhatCounts) {
  ASSERT_TRUE(pic.add(at("OH2XYZ", "KP20", kBaseUtc - 3000, 0, true)));  // 52 minutes before now
  ASSERT_TRUE(pic.add(at("OH2XYZ", "KP20", kBaseUtc + 110, 0, true)));
  ASSERT_TRUE(pic.add(at("OH2XYZ", "KP20", kBaseUtc - 200, 0, true)));  // late, put in its place
  ASSERT_TRUE(pic.add(at("SM5AAA", "JO89", kBaseUtc, 0, true)));         // Stockholm, 400 km
  ASSERT_TRUE(pic.add(at("ZS6XX", "KG33", kBaseUtc, 0, true)));          // Johannesburg
  EXPECT_EQ(summary(900).reports, 4u);
  EXPECT_EQ(summary(3600).reports, 5u);
  const NetworkSummary near = summary(900, 2000);
  EXPECT_EQ(std::pair(near.stations.size(), near.farStations), std::pair(std::size_t{2}, 1));
  pic.prune(kBaseUtc + 86400 + 50);  // a day on: only the newest reports are left
  EXPECT_EQ(std::pair(pic.size(), pic.stationCount()), std::pair(std::size_t{1}, std::size_t{1}));
}

// --- the station ------------------------------------------------------------------------

class Station : public ::testing::Test {
 protected:
  Station()
      : station([this](const BrokerAddress&) {
          auto l = std::make_unique<test::FakeLink>();
          link = l.get();
          return l;
        }) {}
  bool start(bool publish, bool show, const std::string& broker = "mqtt://club:1883") {
    return station.start({publish, show, broker, "", "", "oh2xyz", "KP20lb", false, ""}, dir.path, "5.0.0", error);
  }
  SlotMeasurement measured(std::int64_t start) {
    SlotMeasurement m;
    m.slot.start = SysTime{std::chrono::seconds(start)};
    m.slot.band = 0;
    m.slot.beacon = 1;
    m.callsign = "4U1UN";
    m.heard = true;
    m.dashes = 2;
    return m;
  }
  test::TempFolder dir;
  test::FakeLink* link = nullptr;
  std::string error;
  NetworkStation station;
  ClockCheck check;
};

TEST_F(Station, PublishesThroughTheSpoolAndMergesWhatArrives) {
  const std::int64_t base = test::recentBaseUtc();
  ASSERT_TRUE(start(true, true)) << error;
  EXPECT_EQ(link->filters, std::vector<std::string>{"harkola/v1/slot/#"});
  station.add(measured(base), check);  // offline: it waits
  station.poll(base + 20);
  EXPECT_EQ(station.statusLine(), "Network: connecting, 1 waiting");
  link->setState(LinkState::Connected);
  station.poll(base + 20);
  ASSERT_EQ(link->sent.size(), 1u);
  EXPECT_NE(link->sent[0].payload.find("\"station\":\"OH2XYZ\",\"locator\":\"KP20\""), std::string::npos);
  link->acknowledge(link->sent[0].tag);
  // The broker hands the station's own report back, and another's; and something bad.
  link->arrive(link->sent[0].topic, link->sent[0].payload);
  const SlotReport other = at("G4ABC", "IO91", base, 0, false);
  link->arrive(slotTopic(other), encodeSlotReport(other));
  link->arrive(slotTopic(other), "{\"schema\":1");
  EXPECT_TRUE(station.poll(base + 20));
  EXPECT_EQ(std::tuple(station.waiting(), station.picture().size(), station.refusedTotal()), std::tuple(0u, 2u, 1u));
  EXPECT_EQ(station.statusLine(), "Network: connected, 0 waiting, 1 refused");
  EXPECT_FALSE(station.poll(base + 21));  // nothing new
}

TEST_F(Station, WatchingOnlyPublishesNothingAndPublishingOnlySubscribesToNothing) {
  ASSERT_TRUE(start(false, true)) << error;
  link->setState(LinkState::Connected);
  station.add(measured(test::recentBaseUtc()), check);
  station.poll(test::recentBaseUtc());
  EXPECT_TRUE(link->sent.empty());
  EXPECT_EQ(station.statusLine(), "Network: connected");
  ASSERT_TRUE(start(true, false)) << error;
  EXPECT_TRUE(link->filters.empty());
  ASSERT_TRUE(start(false, false));
  EXPECT_FALSE(station.running());
  EXPECT_EQ(station.statusLine(), "Network: off");
  EXPECT_FALSE(start(true, false, ""));
  EXPECT_NE(error.find("broker"), std::string::npos);
}

}  // namespace
}  // namespace harkola
