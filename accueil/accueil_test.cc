#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <ostream>
#include <string>

#include "common/latin1.h"
#include "testing/driver.h"

namespace {

const std::string question = " Bonjour. Quel est ton nom ? \n";

// Checks the whole output of a run that lay between the seconds before and
// after, in a time zone offset seconds east of UTC: the question, then the
// greeting line with the name as given. The date and the time are each read
// from the clock, so each must be that of some second of the run.
void expectGreeting(const Outcome& outcome, std::time_t before, std::time_t after, long offset,
                    const std::string& name) {
    EXPECT_EQ("", outcome.error);
    EXPECT_EQ(0, outcome.status);

    const std::string& output = outcome.output;
    const auto dateAt = question.size() + 4, timeAt = dateAt + 13;
    ASSERT_GE(output.size(), timeAt + 8) << visible(output);
    const std::string date = output.substr(dateAt, 10), time = output.substr(timeAt, 8);
    EXPECT_BYTES(question + " Le " + date + std::string(" à "_latin1) + time + " au revoir " + name + "\n", output);

    int day, month, year, hours, minutes, seconds, length;
    ASSERT_EQ(3, std::sscanf(date.c_str(), "%2d/%2d/%4d%n", &day, &month, &year, &length)) << date;
    ASSERT_TRUE(length == 10 && date[2] == '/' && date[5] == '/') << date;
    ASSERT_EQ(3, std::sscanf(time.c_str(), "%2d:%2d.%2d%n", &hours, &minutes, &seconds, &length)) << time;
    ASSERT_TRUE(length == 8 && time[2] == ':' && time[5] == '.') << time;
    for (const char c : date + time) ASSERT_TRUE(std::string("0123456789/:.").find(c) != std::string::npos) << date << time;

    std::tm midnight{};
    midnight.tm_mday = day;
    midnight.tm_mon = month - 1;
    midnight.tm_year = year - 1900;
    const std::time_t dayNumber = timegm(&midnight) / 86400;
    const long timeOfDay = hours * 3600L + minutes * 60L + seconds;
    bool dateSeen = false, timeSeen = false;
    for (std::time_t second = before; second <= after; ++second) {
        dateSeen = dateSeen || (second + offset) / 86400 == dayNumber;
        timeSeen = timeSeen || (second + offset) % 86400 == timeOfDay;
    }
    EXPECT_TRUE(dateSeen) << date << " is not the date of the run";
    EXPECT_TRUE(timeSeen) << time << " is not the time of the run";
}

struct NameCase {
    const char* label;
    std::string input;
    std::string name;  // as it follows " au revoir "
    Connection connection = Connection::pipes;
};

void PrintTo(const NameCase& c, std::ostream* out) { *out << c.label; }

const NameCase nameCases[] = {
    {"LineWithItsLineFeed", "jean\n", "JEAN\n"},
    {"AccentedLettersStay", "hélène\n"_latin1, "HéLèNE\n"_latin1},
    {"OnlyAToZChange", "r2-d2, 42 ans! ÿàµz\n"_latin1, "R2-D2, 42 ANS! ÿàµZ\n"_latin1},
    {"BytesBesideAToZStay", "@[`a{z\n", "@[`A{Z\n"},
    {"LastLineWithoutLineFeed", "jean", "JEAN"},
    {"OnlyTheFirstLineIsRead", "anne\npaul\n", "ANNE\n"},
    {"Name248CharactersKeepsItsLineFeed", std::string(248, 'x') + "\n", std::string(248, 'X') + "\n"},
    {"Name249CharactersLosesItsLineFeed", std::string(249, 'x') + "\n", std::string(249, 'X')},
    {"Name300CharactersKeeps249", std::string(300, 'x') + "\n", std::string(249, 'X')},
    {"EmptyLine", "\n", "\n"},
    {"EmptyInputGreetsAnEmptyName", "", ""},
    {"ClosedInputGreetsAnEmptyName", "", "", Connection::closedInput},
};

class accueil2 : public ::testing::TestWithParam<NameCase> {};

TEST_P(accueil2, GreetsTheNameInCapitals) {
    const NameCase& c = GetParam();
    const auto before = std::time(nullptr);
    const auto outcome =
        run({.program = "accueil2", .input = c.input, .connection = c.connection, .environment = {"TZ=UTC"}});
    const auto after = std::time(nullptr);
    expectGreeting(outcome, before, after, 0, c.name);
}

INSTANTIATE_TEST_SUITE_P(, accueil2, ::testing::ValuesIn(nameCases),
                         [](const auto& info) { return std::string(info.param.label); });

// Local time, in two zones a day apart: at any moment the date of one of them
// differs from that of UTC, and the time of day of both does.
struct ZoneCase {
    const char* label;
    const char* zone;
    long offset;  // seconds east of UTC
};

void PrintTo(const ZoneCase& c, std::ostream* out) { *out << c.label; }

const ZoneCase zoneCases[] = {
    {"ThirteenHoursEast", "TZ=XYZ-13", 13 * 3600L},
    {"ElevenHoursWest", "TZ=XYZ+11", -11 * 3600L},
};

class accueil2Zone : public ::testing::TestWithParam<ZoneCase> {};

TEST_P(accueil2Zone, DateAndTimeAreLocal) {
    const auto before = std::time(nullptr);
    const auto outcome = run({.program = "accueil2", .input = "jean\n", .environment = {GetParam().zone}});
    const auto after = std::time(nullptr);
    expectGreeting(outcome, before, after, GetParam().offset, "JEAN\n");
}

INSTANTIATE_TEST_SUITE_P(, accueil2Zone, ::testing::ValuesIn(zoneCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A zone file as the C library reads it from /etc/localtime or from a path in
// TZ: one local time type, offset seconds east of UTC, with no transitions.
std::string zoneFile(std::int32_t offset) {
    const auto bigEndian = [](std::uint32_t value) {
        std::string bytes;
        for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(value >> shift & 0xFF);
        return bytes;
    };
    std::string file = "TZif" + std::string(16, '\0');
    for (const std::uint32_t count : {0, 0, 0, 0, 1, 4}) file += bigEndian(count);  // one type, four name bytes
    file += bigEndian(static_cast<std::uint32_t>(offset)) + std::string("\0\0", 2) + std::string("XYZ\0", 4);
    return file;
}

// Without TZ the program takes the machine's zone, the one the test process
// finds the same way.
TEST(accueil2MachineZone, WithoutTZTheMachineZoneApplies) {
    ::unsetenv("TZ");
    const auto before = std::time(nullptr);
    const auto outcome = run({.program = "accueil2", .input = "jean\n", .environment = {"TZ"}});
    const auto after = std::time(nullptr);
    std::tm local{};
    localtime_r(&before, &local);
    expectGreeting(outcome, before, after, local.tm_gmtoff, "JEAN\n");
}

// TZ may name a zone file by its path: the program reads it as it reads
// /etc/localtime.
TEST(accueil2MachineZone, ZoneFileNamedByTZApplies) {
    ScratchDirectory directory;
    directory.write("zone", zoneFile(13 * 3600));
    const auto before = std::time(nullptr);
    const auto outcome = run({.program = "accueil2",
                              .input = "jean\n",
                              .environment = {"TZ=:" + (directory.path() / "zone").string()}});
    const auto after = std::time(nullptr);
    expectGreeting(outcome, before, after, 13 * 3600L, "JEAN\n");
}

// A TZ that names no zone leaves the time in UTC.
TEST(accueil2MachineZone, TZNamingNoZoneMeansUTC) {
    const auto before = std::time(nullptr);
    const auto outcome = run({.program = "accueil2", .input = "jean\n", .environment = {"TZ=Nowhere/Atlantis"}});
    const auto after = std::time(nullptr);
    expectGreeting(outcome, before, after, 0, "JEAN\n");
}

// On a fixed clock the whole greeting is known. The date is read before the
// time, each from its own reading of the clock.
struct ClockCase {
    const char* label;
    const char* zone;
    long long dateSecond, timeSecond;
    std::string greeting;
};

void PrintTo(const ClockCase& c, std::ostream* out) { *out << c.label; }

const ClockCase clockCases[] = {
    {"MorningOfTheSeventhOfMarch2004", "TZ=UTC", 1078650342, 1078650342,
     " Le 07/03/2004 à 09:05.42 au revoir JEAN\n\n"_latin1},
    {"MidnightBetweenTheTwoReadings", "TZ=UTC", 1078703999, 1078704000,
     " Le 07/03/2004 à 00:00.00 au revoir JEAN\n\n"_latin1},
    {"NextDayAnHourEast", "TZ=XYZ-1", 1078702200, 1078702200,
     " Le 08/03/2004 à 00:30.00 au revoir JEAN\n\n"_latin1},
};

class accueil2Clock : public ::testing::TestWithParam<ClockCase> {};

TEST_P(accueil2Clock, WritesTheDateAndTimeOfItsReadings) {
    const ClockCase& c = GetParam();
    auto environment = fixedClock({c.dateSecond, c.timeSecond});
    environment.push_back(c.zone);
    const auto outcome = run({.program = "accueil2", .input = "jean\n", .environment = environment});
    EXPECT_BYTES(question + c.greeting, outcome.output);
    EXPECT_EQ("", outcome.error);
    EXPECT_EQ(0, outcome.status);
}

INSTANTIATE_TEST_SUITE_P(, accueil2Clock, ::testing::ValuesIn(clockCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
