// gdtool: inspects and writes save files.
//   gdtool dump FILE      print the graph as JSON
//   gdtool new FILE       write a fresh template graph
//   gdtool copy IN OUT    load and save again

#include <CLI/CLI.hpp>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "data/SaveGraph.h"
#include "platform/FileIO.h"

namespace {

// Each run carries out one subcommand, passing bytes from a file through the save graph to a file
// or standard output. Exceptions thrown on the way meet in one handler in main, which reports them
// against the file being worked on and makes the exit status 1.
int Fail(const std::string& file, const std::string& what) {
    std::cerr << "gdtool: " << file << ": " << what << "\n";
    return 1;
}

std::vector<uint8_t> Load(const std::string& file) {
    return wy::ReadFileBytes(file, wy::nrbf::Limits().maxBytes);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Save-file tool"};
    app.require_subcommand(1);
    std::string in, out;
    auto* dump = app.add_subcommand("dump", "Print the graph in FILE as JSON");
    dump->add_option("FILE", in)->required();
    auto* fresh = app.add_subcommand("new", "Write a fresh template graph to FILE");
    fresh->add_option("FILE", out)->required();
    auto* copy = app.add_subcommand("copy", "Load IN and save it again as OUT");
    copy->add_option("IN", in)->required();
    copy->add_option("OUT", out)->required();
    CLI11_PARSE(app, argc, argv);

    // Set before each stage so the handler can name the right file: a copy blames IN while reading
    // and OUT while writing.
    std::string current;
    try {
        if (*dump) {
            current = in;
            wy::SaveGraph::DumpJson(Load(in), std::cout);
            std::cout << "\n";
            // Flushing here turns a full disk or closed pipe into an error instead of an exit
            // status of 0.
            if (!std::cout.flush()) return Fail(in, "the printout could not be written");
        } else if (*fresh) {
            current = out;
            wy::WriteFileAtomically(out, wy::SaveGraph::Write(wy::GameData()));
        } else if (*copy) {
            current = in;
            // IN is parsed completely before OUT is written, so unreadable input leaves OUT
            // untouched.
            auto data = wy::SaveGraph::Read(Load(in));
            current = out;
            wy::WriteFileAtomically(out, wy::SaveGraph::Write(*data));
        }
    } catch (const std::exception& e) {
        return Fail(current, e.what());
    }
    return 0;
}
