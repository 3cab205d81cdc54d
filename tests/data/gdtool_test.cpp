// The save-file tool, end to end through its binary.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "data/SaveGraph.h"
#include "test_files.h"

namespace wy {
namespace {

// Runs the gdtool binary through the shell and judges it by exit status, printed text and the
// files it leaves. Tool redirects both output streams into the test's temporary folder and reads
// them back once the process has ended, so each run overwrites the texts of the last. Inputs are
// the shared vectors or files built on the spot.
struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

class Gdtool : public ::testing::Test {
  protected:
    ToolRun Tool(const std::string& args) {
        const auto out = dir.path() / "stdout";
        const auto err = dir.path() / "stderr";
        // The arguments go to the shell unquoted, so paths must contain no spaces or shell
        // characters.
        const std::string cmd =
            std::string(GDTOOL) + " " + args + " >" + out.string() + " 2>" + err.string();
        const int rc = std::system(cmd.c_str());
        // The raw result of system() is a wait status. Anything but a normal exit becomes -1,
        // which no test expects.
        return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, test::ReadText(out), test::ReadText(err)};
    }
    std::string In(const char* name) { return (test::VectorDir() / name).string(); }
    std::string Tmp(const char* name) { return (dir.path() / name).string(); }
    test::TempDir dir;
};

TEST_F(Gdtool, DumpPrintsEachVectorAsItsListedJson) {
    for (const char* name : {"default", "played", "catalogues"}) {
        const ToolRun r = Tool("dump " + In((std::string(name) + ".gd").c_str()));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, test::ReadText(test::VectorDir() / (std::string(name) + ".json")));
    }
}

TEST_F(Gdtool, NewWritesTheStandardTemplateAndCopyKeepsEveryByte) {
    ASSERT_EQ(Tool("new " + Tmp("fresh.gd")).status, 0);
    EXPECT_EQ(test::ReadBytes(Tmp("fresh.gd")), test::ReadBytes(In("default.gd")));
    const ToolRun r = Tool("copy " + In("catalogues.gd") + " " + Tmp("copy.gd"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(test::ReadBytes(Tmp("copy.gd")), test::ReadBytes(In("catalogues.gd")));
}

TEST_F(Gdtool, BadFilesExitOneWithOneLineNamingTheFile) {
    auto bytes = test::ReadBytes(In("played.gd"));
    // Half a file still begins like a valid one, so the fault shows only while reading on.
    bytes.resize(bytes.size() / 2);
    test::WriteBytes(Tmp("cut.gd"), bytes);
    test::WriteBytes(Tmp("empty.gd"), {});
    // A plain open for reading would block on a pipe that has no writer.
    ASSERT_EQ(mkfifo(Tmp("pipe.gd").c_str(), 0644), 0);  // never waited on
    // Small files that would unfold into a huge graph or printout.
    test::WriteBytes(Tmp("texts.gd"), test::SharedTextSave(400, 256u << 10));
    test::WriteBytes(Tmp("slots.gd"), test::SharedTextSave(1000, 64u << 10, true));
    const std::string cases[] = {"dump " + Tmp("cut.gd"),
                                 "dump " + Tmp("empty.gd"),
                                 "dump " + Tmp("missing.gd"),
                                 "dump " + Tmp("pipe.gd"),
                                 "dump " + Tmp("texts.gd"),
                                 "copy " + Tmp("texts.gd") + " " + Tmp("out.gd"),
                                 "copy " + Tmp("cut.gd") + " " + Tmp("out.gd")};
    for (const auto& args : cases) {
        const ToolRun r = Tool(args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_EQ(r.err.find('\n'), std::string::npos) << r.err;
        // "dump " and "copy " are both five characters long, so the file name starts at 5 and ends
        // at the next space. A dump has no second space; the huge length that results is cut to
        // the end of the string.
        const std::string file = args.substr(5, args.find(' ', 5) - 5);
        EXPECT_EQ(r.err.rfind("gdtool: " + file + ": ", 0), 0u) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
    // Neither failed copy may leave an output file behind.
    EXPECT_FALSE(std::filesystem::exists(Tmp("out.gd")));
    // The printout stops at its bound, having printed no more than that.
    const ToolRun r = Tool("dump " + Tmp("slots.gd"));
    // Unlike the cases above, this one may have printed something before failing. The bound is
    // derived from the size of the input file.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the printout grows past"), std::string::npos) << r.err;
    EXPECT_LE(r.out.size(),
              nrbf::Limits().BuildBudget(std::filesystem::file_size(Tmp("slots.gd"))));
}

}  // namespace
}  // namespace wy
