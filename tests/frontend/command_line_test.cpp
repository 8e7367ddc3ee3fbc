/*
 * Checks how a raw command line is split into options and remaining text, and how an argument list
 * is joined into such a line. Joined text must parse back as one option, so quoting and parsing
 * are tested against each other. A response file goes into the engine's shared text buffer
 * instead, behind what already stands there.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "engine/engine_words.h"
#include "frontend/command_line.h"

namespace frontend {
namespace {

TEST(CommandLine, OptionsAreTakenOutAndTheRestUpperCased) {
  // Option characters are replaced by blanks, not removed: the six of -dwork and the blank after
  // them leave seven blanks before -X5.
  struct Case {
    const char* raw;
    bool ok;
    const char* rest, *directory, *response;
  } cases[] = {
      {"-dwork -x5", true, "       -X5", "WORK", ""},
      {"-D\"MY DIR\" @args.txt -b", true, "                     -B", "MY DIR", "ARGS.TXT"},
      {"a -D\"open", false, "", "", ""},
      {"@\"open", false, "", "", ""},
      {"prog.elf", true, "PROG.ELF", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    CommandLine cl = ParseCommandLine(c.raw);
    EXPECT_EQ(cl.ok, c.ok);
    if (!c.ok) continue;
    EXPECT_EQ(cl.rest, c.rest);
    EXPECT_EQ(cl.directory, c.directory);
    EXPECT_EQ(cl.responseFile, c.response);
  }
}

TEST(CommandLine, DoubleByteCharactersAreNotUpperCased) {
  // The trail byte 0x61 of this character would turn into 'A'.
  EXPECT_EQ(ParseCommandLine("\x83\x61x").rest, "\x83\x61X");
}

TEST(CommandLine, ArgumentsWithBlanksAreQuotedSoTheOptionKeepsThem) {
  EXPECT_EQ(JoinArguments({"-Dmy dir", "@a b", "x y", "z"}), "-D\"my dir\" @\"a b\" \"x y\" z");
  EXPECT_EQ(ParseCommandLine(JoinArguments({"-dmy dir"})).directory, "MY DIR");
}

TEST(CommandLine, ResponseFileLinesBecomeBlanks) {
  // CR and LF each give their own blank, and just one closing 0x1A is dropped.
  EXPECT_EQ(ResponseFileText("A\r\nB\x1a"), "A  B");
  EXPECT_EQ(ResponseFileText("A\x1a\x1a"), "A\x1a");
}

TEST(CommandLine, ALongResponseFileFillsTheOptionTextWithoutOverrunningIt) {
  auto path = std::filesystem::temp_directory_path() / ("vxo-args-" + std::to_string(::getpid()));
  {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 9000; ++i) out << "-X5\r\n";  // 45 000 bytes
  }
  std::strcpy(engine::Shared.SharedText, " PROG ");
  ReadResponseFile(path.string());
  std::filesystem::remove(path);
  // The bound turns a missing terminator into a count of kSharedTextSize, which fails the check
  // below.
  size_t n = strnlen(engine::Shared.SharedText, engine::kSharedTextSize);
  EXPECT_EQ(n, static_cast<size_t>(engine::kSharedTextSize - 1));
  EXPECT_EQ(std::string(engine::Shared.SharedText, 14), " PROG -X5  -X5");
}

}  // namespace
}  // namespace frontend
