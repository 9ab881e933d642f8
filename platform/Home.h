// The program's home folder: where every file that sits "beside the program" lives.
// Chosen by --home DIR, else the environment variable OSTELIN_HOME, else the folder of
// the running executable.
#pragma once

#include <filesystem>
#include <string>

namespace home {

// Sets the home folder explicitly (tests, --home). Creates it when missing.
void set(const std::filesystem::path& dir);
// Looks at argv for "--home DIR" / "--home=DIR", then OSTELIN_HOME, then the executable's folder.
void initFromArgs(int argc, char** argv);
// The home folder (initialised from the environment on first use).
std::filesystem::path dir();
// A file in the home folder.
std::filesystem::path file(const std::string& name);

}  // namespace home
