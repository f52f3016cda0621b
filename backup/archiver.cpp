#include "backup/archiver.h"

#include "platform/process.h"
#include "runtime/host_file.h"
#include "runtime/settings.h"

#include <cctype>
#include <fcntl.h>
#include <sstream>

namespace {

std::string ArchiverProgram() { return InstallationSetting("ArchiverPath", "/usr/bin/arj"); }

tProgramRun RunArchiver(const std::vector<std::string>& arguments) {
    std::vector<std::string> argv{ArchiverProgram()};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return RunProgramWaiting(argv, false, [] {});
}

// "001) name" starts a member; the next line holds its version, host, original size...
bool MemberHeading(const std::string& line, std::string& name) {
    std::size_t digits = 0;
    while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
    if (digits < 3 || line.compare(digits, 2, ") ") != 0) return false;
    name = line.substr(digits + 2);
    while (!name.empty() && (name.back() == '\r' || name.back() == ' ')) name.pop_back();
    return true;
}

// The archive on its way to the disk while the archiver tests it: its sync then finds little
// left to wait for. Only a request: the sync reports an error of the writing.
void StartWriteBack(const std::string& hostArchive) {
    tHostFile archive;
    if (archive.OpenHost(hostArchive, O_RDONLY) == 0) archive.StartWriteBack(0, 0);
}

}  // namespace

int PackFiles(const std::vector<std::string>& hostFiles, const std::string& hostArchive) {
    // -e: names without their folder, as the restore unpacks them into the data folder.
    std::vector<std::string> arguments{"a", "-e", "-y", hostArchive};
    arguments.insert(arguments.end(), hostFiles.begin(), hostFiles.end());
    tProgramRun run = RunArchiver(arguments);
    if (run.StartError != 0) return 128 + run.StartError;
    if (run.ExitStatus != 0) return run.ExitStatus;
    StartWriteBack(hostArchive);
    return ArchiveTestsGood(hostArchive) ? 0 : 2;
}

bool ArchiveTestsGood(const std::string& hostArchive) { return RunArchiver({"t", "-y", hostArchive}).Succeeded(); }

bool ListArchive(const std::string& hostArchive, std::vector<tArchiveMember>& members) {
    std::optional<std::string> output = RunProgramOutput({ArchiverProgram(), "v", "-y", hostArchive});
    return output && ReadArchiveListing(*output, members);
}

bool ReadArchiveListing(const std::string& listing, std::vector<tArchiveMember>& members) {
    std::istringstream lines(listing);
    std::string line, name;
    while (std::getline(lines, line)) {
        if (!MemberHeading(line, name)) continue;
        std::string details;
        std::getline(lines, details);
        std::istringstream fields(details);
        std::string version, host;
        int64_t size = -1;
        fields >> version >> host >> size;
        if (size < 0) return false;
        members.push_back({name, size});
    }
    return true;
}

bool UnpackArchive(const std::string& hostArchive, const std::string& hostFolder) {
    return RunArchiver({"e", hostArchive, hostFolder + "/", "-y"}).Succeeded();
}
