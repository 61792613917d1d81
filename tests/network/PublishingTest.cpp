// The desktop station's side of the network. What it publishes: the slot message and
// what it refuses, the spool that keeps messages until the broker has them, and the
// publisher that sends from it. Then its settings file, the merged picture of every
// station's reports, and the station that publishes and listens (on a fake link).
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "network/NetworkStation.h"
#include "network/Publisher.h"
#include "network/Reports.h"
#include "network/SlotMessage.h"
#include "network/Spool.h"
#include "support/Files.h"
#include "support/TempFolder.h"

namespace harkola {
namespace {

std::vector<std::uint64_t> seqs(const Spool& s) {
  std::vector<std::uint64_t> v;
  for (const auto& [seq, e] : s.entries()) v.push_back(seq);
  return v;
}

class Spooling : public ::testing::Test {
 protected:
  test::TempFolder dir;
  const std::filesystem::path path = dir / kSpoolFileName;
  Spool s;
};

TEST_F(Spooling, KeepsWhatWaitsAcrossRestartsAndForgetsWhatWasAcknowledged) {
  ASSERT_TRUE(s.open(path)) << s.error();
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(s.append(1000 + i, "t/" + std::to_string(i), "{\"i\":" + std::to_string(i) + "}"), i + 1u);
  EXPECT_TRUE(s.acknowledge(2));
  EXPECT_TRUE(s.acknowledge(4));
  EXPECT_FALSE(s.acknowledge(4));
  // Another program cannot take the same spool.
  Spool other;
  EXPECT_FALSE(other.open(path));
  EXPECT_NE(other.error().find("in use"), std::string::npos);
  s.close();
  ASSERT_TRUE(s.open(path));
  EXPECT_EQ(seqs(s), (std::vector<std::uint64_t>{1, 3, 5}));
  const auto& third = s.entries().at(3);
  EXPECT_EQ(std::tuple(third.topic, third.payload, third.slotStartUtc), std::tuple("t/2", "{\"i\":2}", 1002));
  EXPECT_TRUE(s.takeNotices().empty());
  // Numbers go on rising after a restart.
  EXPECT_EQ(s.append(2000, "t/x", "{}"), 6u);
}

TEST_F(Spooling, RewritesItselfSmallAndKeepsNumbering) {
  ASSERT_TRUE(s.open(path));
  const std::string payload(300, 'p');
  for (int i = 0; i < 6000; ++i) {
    const auto seq = s.append(i, "t", payload);
    if (i % 100 != 0) s.acknowledge(seq);
  }
  EXPECT_LT(std::filesystem::file_size(path), 6000u * 300 / 2);  // not every line written
  s.close();
  ASSERT_TRUE(s.open(path));
  EXPECT_EQ(std::pair(s.waiting(), s.entries().begin()->first), std::pair(std::size_t{60}, std::uint64_t{1}));
  EXPECT_EQ(s.append(0, "t", "{}"), 6001u);
}

TEST_F(Spooling, ALineCutShortByACrashIsRemovedAndDamageIsSkipped) {
  ASSERT_TRUE(s.open(path));
  s.append(1, "t/a", "{\"a\":1}");
  s.append(2, "t/b", "{\"b\":2}");
  s.append(3, "t/c", "{\"c\":3}");
  s.close();
  std::string text = test::fileText(path);
  const auto second = text.find("R 2 ");
  text[text.find("\"b\"", second) + 1] = 'x';  // a bit flipped in the second record
  text += "R 4 4 0badc0de t/d {\"d\"";          // and a torn last line
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;

  ASSERT_TRUE(s.open(path));
  EXPECT_EQ(seqs(s), (std::vector<std::uint64_t>{1, 3}));
  const auto notices = s.takeNotices();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_NE(notices[0].find("cut short"), std::string::npos);
  EXPECT_NE(notices[1].find("1 damaged"), std::string::npos);
  // The next record starts on a line of its own.
  EXPECT_EQ(s.append(5, "t/e", "{}"), 4u);
  s.close();
  ASSERT_TRUE(s.open(path));
  EXPECT_EQ(seqs(s), (std::vector<std::uint64_t>{1, 3, 4}));
}

TEST_F(Spooling, AgeAndSizeLimitsDropTheOldestWithANotice) {
  ASSERT_TRUE(s.open(path, SpoolLimits{3600, 1000}));
  for (int i = 0; i < 5; ++i) s.append(10000 + i * 1000, "t", std::string(196, 'x'));  // 197 bytes: 5 fit
  s.append(20000, "t", std::string(196, 'x'));
  EXPECT_EQ(seqs(s), (std::vector<std::uint64_t>{2, 3, 4, 5, 6}));
  auto notices = s.takeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("1 oldest"), std::string::npos);
  s.prune(14000 + 3600);  // slots 11000..13000 are older than an hour, 14000 is not
  EXPECT_EQ(seqs(s), (std::vector<std::uint64_t>{5, 6}));
  notices = s.takeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_NE(notices[0].find("3 report(s) waited longer than 1 hour "), std::string::npos);
}

TEST_F(Spooling, KilledWhileWritingLosesNothingItHadWritten) {
  for (int round = 0; round < 3; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {  // the child's own copy of the closed spool
      if (!s.open(path)) ::_exit(1);
      for (std::uint64_t i = 0;; ++i) {
        const auto seq = s.append(static_cast<std::int64_t>(i), "t", std::string(200 + i % 300, 'a' + i % 26));
        if (seq % 3 == 0) s.acknowledge(seq);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150 + 40 * round));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ASSERT_TRUE(s.open(path)) << s.error();
    // Whole records only, numbered without a gap except the acknowledged ones.
    std::uint64_t expect = 1;
    for (const auto& [seq, e] : s.entries()) {
      while (expect % 3 == 0 && expect < seq) ++expect;
      ASSERT_EQ(seq, expect);
      ASSERT_EQ(e.payload.size(), 200 + static_cast<std::size_t>(e.slotStartUtc) % 300);
      ASSERT_EQ(e.payload.find_first_not_of(e.payload[0]), std::string::npos);
      ++expect;
    }
    EXPECT_GT(s.waiting(), 10u);
    s.close();
  }
}

using test::kBaseUtc;
using test::reportAt;

// A publisher on a spool in a temp folder and a fake link.
struct SpooledPublisher {
  explicit SpooledPublisher(const test::TempFolder& dir) : opened(spool.open(dir / kSpoolFileName)) {}
  Spool spool;
  bool opened;
  test::FakeLink link;
  Publisher pub{spool, link};
};

class Publishing : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(station->opened); }
  test::TempFolder dir;
  std::optional<SpooledPublisher> station{dir};
  test::FakeLink& link = station->link;
  Publisher& pub = station->pub;
};

TEST_F(Publishing, SpoolsWhileOfflineSendsInOrderAndLetsGoOnlyWhenAcknowledged) {
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(pub.add(reportAt("OH2XYZ", kBaseUtc + 10 * i)));
  pub.poll(kBaseUtc);
  EXPECT_TRUE(link.sent.empty());
  EXPECT_EQ(pub.statusLine(), "off, 3 waiting");

  link.setState(LinkState::Connected);
  pub.poll(kBaseUtc);
  ASSERT_EQ(link.sent.size(), 3u);
  EXPECT_EQ(link.sent[0].topic, slotTopic(reportAt("OH2XYZ", kBaseUtc)));
  EXPECT_EQ(link.sent[2].payload, encodeSlotReport(reportAt("OH2XYZ", kBaseUtc + 20)));
  EXPECT_EQ(pub.takeNotices(), std::vector<std::string>{"Network: connected"});

  link.acknowledge(link.sent[1].tag);
  link.acknowledge(link.sent[1].tag);  // an acknowledgement of a resent copy
  pub.poll(kBaseUtc);
  EXPECT_EQ(pub.waiting(), 2u);
  EXPECT_EQ(pub.acknowledged(), 1u);

  // The connection drops: the link itself sends again what it had; nothing is handed twice.
  link.setState(LinkState::Retrying);
  pub.add(reportAt("OH2XYZ", kBaseUtc + 30));
  pub.poll(kBaseUtc);
  link.setState(LinkState::Connected);
  pub.poll(kBaseUtc);
  ASSERT_EQ(link.sent.size(), 4u);
  EXPECT_EQ(link.sent[3].payload, encodeSlotReport(reportAt("OH2XYZ", kBaseUtc + 30)));
}

TEST_F(Publishing, ARestartSendsWhatAnEarlierRunLeftFirstAndKeepsAWindow) {
  for (std::size_t i = 0; i < Publisher::kWindow + 10; ++i) pub.add(reportAt("OH2XYZ", kBaseUtc + 10 * static_cast<int>(i)));
  station.reset();
  SpooledPublisher again(dir);
  ASSERT_TRUE(again.opened);
  test::FakeLink& link = again.link;
  Publisher& pub = again.pub;
  link.setState(LinkState::Connected);
  pub.add(reportAt("OH2XYZ", kBaseUtc + 100000));
  pub.poll(kBaseUtc);
  ASSERT_EQ(link.sent.size(), Publisher::kWindow);
  EXPECT_EQ(link.sent.front().payload, encodeSlotReport(reportAt("OH2XYZ", kBaseUtc)));
  for (const auto& s : std::vector(link.sent)) link.acknowledge(s.tag);
  pub.poll(kBaseUtc);
  ASSERT_EQ(link.sent.size(), Publisher::kWindow + 11);
  EXPECT_EQ(link.sent.back().payload, encodeSlotReport(reportAt("OH2XYZ", kBaseUtc + 100000)));
}

const std::int64_t kNow = kBaseUtc + 3600;

TEST(SlotMessage, WhatIsSentComesBackAsItWas) {
  SlotReport heard = reportAt("OH2XYZ", kBaseUtc + 40, 2);
  SlotReport notHeard = reportAt("DL/OH2XYZ/P", kBaseUtc + 170, 4, false);
  notHeard.locator = "KP20lf";
  notHeard.clockAheadMs.reset();
  for (const SlotReport& r : {heard, notHeard}) {
    const std::string topic = slotTopic(r);
    const DecodeResult d = decodeSlotMessage(topic, encodeSlotReport(r), kNow);
    ASSERT_TRUE(d.ok()) << refusalText(d.refusal) << ": " << d.detail;
    EXPECT_TRUE(test::sameReport(d.report, r));
  }
  EXPECT_EQ(slotTopic(notHeard), "harkola/v1/slot/28/BCN" + std::to_string(notHeard.beacon) + "/DL_OH2XYZ_P");
  // What a subscriber sees: the documented field names.
  auto j = nlohmann::json::parse(encodeSlotReport(heard));
  EXPECT_EQ(j["slot_start"], "2026-12-07T08:00:40Z");
  EXPECT_EQ(j["band"], 21);
  EXPECT_EQ(j["snr_db"].dump(), "[-17.5,-27.1,null,null]");
  EXPECT_EQ(j["tone_hz"], 842.3);
  j["antenna"] = "vertical";  // a field of a later revision is ignored
  EXPECT_TRUE(decodeSlotMessage(slotTopic(heard), j.dump(), kNow).ok());
}

struct BadCase {
  const char* name;
  Refusal refusal;
  std::function<void(nlohmann::json&, std::string& topic)> change;
};

using J = nlohmann::json;
// Each changed message is refused with its reason.
TEST(SlotMessage, RefusedWithItsReason) {
  const BadCase rows[] = {
      {"NotJson", Refusal::Malformed, [](J& j, std::string&) { j = "{\"schema\":1,"; }},
      {"Array", Refusal::Malformed, [](J& j, std::string&) { j = "[1,2]"; }},
      {"NotUtf8", Refusal::Malformed, [](J& j, std::string&) { j = "{\"schema\":1,\"station\":\"\xff\"}"; }},
      {"Schema2", Refusal::UnknownSchema, [](J& j, std::string&) { j["schema"] = 2; }},
      {"SchemaText", Refusal::UnknownSchema, [](J& j, std::string&) { j["schema"] = "1"; }},
      {"NoSchema", Refusal::UnknownSchema, [](J& j, std::string&) { j.erase("schema"); }},
      {"BandText", Refusal::WrongType, [](J& j, std::string&) { j["band"] = "14"; }},
      {"BandFloat", Refusal::WrongType, [](J& j, std::string&) { j["band"] = 14.0; }},
      {"BandNotABand", Refusal::WrongType, [](J& j, std::string&) { j["band"] = 15; }},
      {"BeaconHuge", Refusal::WrongType, [](J& j, std::string&) { j["beacon"] = 18446744073709551615ull; }},
      {"BeaconOffSchedule", Refusal::WrongType, [](J& j, std::string&) { j["beacon"] = j["beacon"].get<int>() % 18 + 1; }},
      {"HeardNumber", Refusal::WrongType, [](J& j, std::string&) { j["heard"] = 1; }},
      {"FiveDashes", Refusal::WrongType, [](J& j, std::string&) { j["dashes"] = 5; }},
      {"ThreeSnrs", Refusal::WrongType, [](J& j, std::string&) { j["snr_db"].erase(3); }},
      {"SnrText", Refusal::WrongType, [](J& j, std::string&) { j["snr_db"][0] = "-17"; }},
      {"SnrOverflow", Refusal::Malformed, [](J& j, std::string&) { j = j.dump().replace(j.dump().find("-17.5"), 5, "-1e999"); }},
      {"NoTone", Refusal::WrongType, [](J& j, std::string&) { j.erase("tone_hz"); }},
      {"OffBoundary", Refusal::WrongType, [](J& j, std::string&) { j["slot_start"] = "2026-12-07T08:00:41Z"; }},
      {"LocalTime", Refusal::WrongType, [](J& j, std::string&) { j["slot_start"] = "2026-12-07 08:00:40"; }},
      {"StationLowerCase", Refusal::WrongType, [](J& j, std::string&) { j["station"] = "oh2xyz"; }},
      {"StationWildcard", Refusal::WrongType, [](J& j, std::string&) { j["station"] = "OH2#"; }},
      {"LocatorShort", Refusal::WrongType, [](J& j, std::string&) { j["locator"] = "KP2"; }},
      {"VersionBlank", Refusal::WrongType, [](J& j, std::string&) { j["version"] = ""; }},
      {"Future", Refusal::FutureSlot, [](J& j, std::string&) { j["slot_start"] = "2026-12-07T11:00:40Z"; }},
      {"TooOld", Refusal::TooOld, [](J& j, std::string&) { j["slot_start"] = "2026-11-30T08:00:40Z"; }},
      {"Oversized", Refusal::Oversized, [](J& j, std::string&) { j["padding"] = std::string(3000, 'x'); }},
      {"TopicOtherStation", Refusal::TopicMismatch, [](J&, std::string& t) { t.back() = 'Q'; }},
      {"TopicOtherBand", Refusal::TopicMismatch, [](J&, std::string& t) { t.replace(t.find("/14/"), 4, "/18/"); }},
      {"TopicElsewhere", Refusal::TopicMismatch, [](J&, std::string& t) { t = "spots/" + t; }},
      {"TopicHuge", Refusal::Oversized, [](J&, std::string& t) { t += std::string(200, 'A'); }}};
  for (const BadCase& c : rows) {
    const SlotReport r = reportAt("OH2XYZ", kBaseUtc + 40, 0);
    std::string topic = slotTopic(r);
    auto j = nlohmann::json::parse(encodeSlotReport(r));
    c.change(j, topic);
    const DecodeResult d = decodeSlotMessage(topic, j.is_string() ? j.get<std::string>() : j.dump(), kNow);
    EXPECT_EQ(d.refusal, c.refusal) << c.name << ": " << d.detail;
  }
}

TEST(SlotMessage, LocatorsAreCutToThePrecisionChosen) {
  EXPECT_EQ(networkLocator("kp20LF", false), "KP20");
  EXPECT_EQ(networkLocator("kp20LF", true), "KP20lf");
  EXPECT_EQ(networkLocator("KP20", true), "KP20");
  EXPECT_EQ(networkLocator("ZZ99", false), "");
  EXPECT_EQ(normalisedStation("oh2xyz/p"), "OH2XYZ/P");
  EXPECT_EQ(normalisedStation("OH 2"), "");
}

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
      : station(test::fakeLinks(link)) {}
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
