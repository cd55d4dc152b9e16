// The packages as the host's installer gets them: the x86-64 Windows zip and the Linux
// tar.gz that scripts/build makes are unpacked into a fresh folder and must hold the tool
// folder with its texts and licences and nothing else. The Windows programs must run from there in
// a fresh Wine prefix and carry their version block, icon and manifest; the Linux programs must run
// from there, need no library beyond glibc's, and the tar.gz must come out the same when the
// folder is packed again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "fixtures.h"
#include "tests/support/pe_resources.h"

namespace fs = std::filesystem;

namespace {

using e2e::Outcome;
using e2e::Platform;
using pe::Le;

const char* const kPrograms[] = {"stcprog.exe",   "voiceprog.exe", "ch32hex.exe",
                                 "ch32drive.exe", "ch57build.exe", "lumoprep.exe"};
const char* const kFonts[] = {"hzk.bin", "ziku3.bin", "HZK32"};
// Named here: GBK, the charset of the assertion texts, has no copyright sign.
const std::string kCopyright = u8"© 2026 LumoBlock 团队";

fs::path Zip() {
  return e2e::DistFolder(Platform::kWindows).parent_path() / "lumoblock-tools-windows-x86_64.zip";
}

// Every test starts from the zip unpacked with unzip into its own scratch folder. The
// parameter is the platform of the package: Windows.
class Package : public ::testing::TestWithParam<Platform> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(fs::is_regular_file(Zip())) << Zip() << " is made by scripts/build";
    const Outcome unzip =
        e2e::Run({"unzip", "-q", Zip().string(), "-d", (scratch_.path() / "unpacked").string()},
                 scratch_.path());
    ASSERT_EQ(unzip.status, 0) << unzip.output;
    EXPECT_EQ(unzip.output, "");
    tools_ = scratch_.path() / "unpacked" / "lumoblock-tools";
  }

  std::string Read(const std::string& relative) const { return e2e::ReadBytes(tools_ / relative); }

  ScratchFolder scratch_{"lumo-package"};
  fs::path tools_;
};

// The text with its CRLF line ends made LF; false in *crlf_only when a line feed comes without
// its carriage return or a carriage return stands alone.
std::string FromWindowsText(const std::string& text, bool* crlf_only) {
  std::string plain;
  *crlf_only = true;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') continue;
      *crlf_only = false;
    } else if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) {
      *crlf_only = false;
    }
    plain += text[i];
  }
  return plain;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The unpacked package holds lumoblock-tools/ with exactly the programs, the font files, the
// texts and the licences, and its programs and font files are those of the platform's tool
// folder, not older ones.
template <size_t N>
void ExpectToolFolderFiles(const fs::path& top, const char* const (&programs)[N],
                           Platform platform) {
  std::set<std::string> expected = {"lumoblock-tools/",
                                    "lumoblock-tools/README.txt",
                                    "lumoblock-tools/LICENSE.txt",
                                    "lumoblock-tools/licenses/",
                                    "lumoblock-tools/licenses/WenQuanYi-Bitmap-Song.txt",
                                    "lumoblock-tools/licenses/Noto-Sans-CJK-SC.txt"};
  for (const char* name : programs) expected.insert(std::string("lumoblock-tools/") + name);
  for (const char* name : kFonts) expected.insert(std::string("lumoblock-tools/") + name);
  std::set<std::string> unpacked;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top))
    unpacked.insert(fs::relative(entry.path(), top).generic_string() +
                    (entry.is_directory() ? "/" : ""));
  EXPECT_EQ(unpacked, expected);

  const fs::path dist = e2e::DistFolder(platform);
  std::vector<std::string> copies(std::begin(programs), std::end(programs));
  copies.insert(copies.end(), std::begin(kFonts), std::end(kFonts));
  for (const std::string& name : copies) {
    const std::string bytes = e2e::ReadBytes(top / "lumoblock-tools" / name);
    EXPECT_FALSE(bytes.empty()) << name;
    EXPECT_TRUE(bytes == e2e::ReadBytes(dist / name)) << name << " differs from " << dist;
  }
}

TEST_P(Package, HoldsTheToolFolderItsTextsAndLicences) {
  ExpectToolFolderFiles(scratch_.path() / "unpacked", kPrograms, Platform::kWindows);

  // README.txt: the repository's text for Notepad, a UTF-8 byte order mark and CRLF line ends.
  const std::string readme = Read("README.txt");
  ASSERT_EQ(readme.compare(0, 3, "\xEF\xBB\xBF"), 0) << "no byte order mark";
  bool crlf_only = false;
  const std::string text = FromWindowsText(readme.substr(3), &crlf_only);
  EXPECT_TRUE(crlf_only) << "README.txt has line ends other than CRLF";
  EXPECT_EQ(text, e2e::ReadBytes(fs::path(LUMO_SOURCE_DIR) / "package/README.txt"));
  // Both languages say how the host starts the tools and where the folder goes.
  for (const char* part :
       {u8"串口", "serial port", u8"当前文件夹", "current folder", u8"许可", "Licences",
        "stcprog.exe COM3", "voiceprog.exe COM3", "LUMO_MSGBOX_LOG", "lumo\\", "asr-mcu\\",
        "asr-download.exe", "ch32v103\\", "ch57x\\", "lumo-asr\\RISCV-GCC\\bin\\"})
    EXPECT_TRUE(Has(text, part)) << "README.txt does not mention " << part;
  for (const char* name : kPrograms) EXPECT_TRUE(Has(text, name)) << name;

  // The licences: ours from the repository, the fonts' with the texts of their own licences.
  const std::string licence = FromWindowsText(Read("LICENSE.txt"), &crlf_only);
  EXPECT_TRUE(crlf_only);
  EXPECT_EQ(licence, e2e::ReadBytes(fs::path(LUMO_SOURCE_DIR) / "LICENSE"));
  EXPECT_TRUE(Has(licence, "Copyright (c) 2026 LumoBlock team"));
  const std::string wqy = Read("licenses/WenQuanYi-Bitmap-Song.txt");
  EXPECT_TRUE(Has(wqy, "WenQuanYi")) << wqy.substr(0, 400);
  EXPECT_TRUE(Has(wqy, "font embedding exception")) << wqy.substr(0, 400);
  EXPECT_TRUE(Has(wqy, "GNU GENERAL PUBLIC LICENSE\r\n                       Version 2, June 1991"))
      << "the complete text of the GPL, version 2, is missing";
  const std::string noto = Read("licenses/Noto-Sans-CJK-SC.txt");
  EXPECT_TRUE(Has(noto, "Google")) << noto.substr(0, 400);
  EXPECT_TRUE(Has(noto, "SIL OPEN FONT LICENSE Version 1.1")) << noto.substr(0, 400);
  EXPECT_TRUE(Has(noto, "PERMISSION & CONDITIONS")) << noto.substr(0, 400);
}

// Ends the wineserver of a prefix when the test is done, whatever happened.
class PrefixServer {
 public:
  explicit PrefixServer(const fs::path& prefix) : prefix_(prefix) {}
  ~PrefixServer() {
    e2e::Run({"sh", "-c", "wineserver -k; wineserver -w"}, prefix_, std::chrono::seconds(30),
             {"WINEPREFIX=" + prefix_.string()});
  }
  PrefixServer(const PrefixServer&) = delete;
  PrefixServer& operator=(const PrefixServer&) = delete;

 private:
  fs::path prefix_;
};

// lumoprep.exe run from the unpacked folder in a prefix of its own (a copy of the template that
// scripts/setup makes, as a fresh machine has nothing of the test's prefix) prepares a program
// with the unpacked font files, giving the bytes of the tool folder's lumoprep.exe.
TEST_P(Package, UnpackedLumoprepRunsInAFreshPrefix) {
  const fs::path wine_template =
      e2e::BuildFolder(Platform::kWindows).parent_path() / "wine/template";
  ASSERT_TRUE(fs::is_regular_file(wine_template / "system.reg"))
      << wine_template << " is made by scripts/setup";
  const fs::path prefix = scratch_.path() / "prefix";
  const Outcome copy =
      e2e::Run({"cp", "-a", wine_template.string(), prefix.string()}, scratch_.path());
  ASSERT_EQ(copy.status, 0) << copy.output;
  const e2e::Environment in_prefix = {"WINEPREFIX=" + prefix.string()};
  const PrefixServer server(prefix);
  // As scripts/lib/common.sh does: a persistent wineserver, and Wine's services started with
  // no standard handles, so that none stays open behind the run whose output is read.
  const Outcome start = e2e::Run(
      {"sh", "-c",
       "wineserver -p </dev/null >/dev/null 2>&1; wine cmd /c exit </dev/null >/dev/null 2>&1"},
      scratch_.path(), std::chrono::seconds(60), in_prefix);
  ASSERT_EQ(start.status, 0) << start.output;

  const std::string user_program = u8"// 演示\n" + std::string(e2e::kStc8.hello);
  e2e::WriteBytes(tools_ / "lumo/main.c", user_program);
  const Outcome unpacked_run =
      e2e::Run({"wine", (tools_ / "lumoprep.exe").string(), "stc8", "lumo\\main.c"}, tools_,
               std::chrono::seconds(60), in_prefix);
  const std::string unpacked_program = Read("lumo/main.c");

  const e2e::ToolFolder dist(Platform::kWindows);
  dist.Write("lumo/main.c", user_program);
  const Outcome dist_run = dist.RunProgram("lumoprep", {"stc8", "lumo\\main.c"});
  const std::string dist_program = dist.Read("lumo/main.c");

  ASSERT_EQ(unpacked_run.status, 0) << unpacked_run.output;
  ASSERT_EQ(dist_run.status, 0) << dist_run.output;
  EXPECT_EQ(e2e::WithoutCarriageReturns(unpacked_run.output),
            e2e::WithoutCarriageReturns(dist_run.output));
  EXPECT_TRUE(unpacked_program == dist_program)
      << "outputs differ; sizes " << unpacked_program.size() << " and " << dist_program.size();
  // The call is rewritten and its array holds the records of the unpacked ziku3.bin.
  EXPECT_TRUE(Has(unpacked_program, "show_font16(2,hz16_C4E3BAC3);")) << unpacked_program;
  const std::string ziku = Read("ziku3.bin");
  ASSERT_EQ(ziku.size(), 3636302u);
  EXPECT_TRUE(Has(unpacked_program, "code unsigned char hz16_C4E3BAC3[64]={"));
  const std::string array = e2e::GlyphArray(unpacked_program, e2e::kHelloArray);
  ASSERT_EQ(array.size(), 64u) << unpacked_program;
  EXPECT_NE(array.substr(0, 32), std::string(32, '\0'));
  EXPECT_EQ(array.substr(0, 32), ziku.substr(1230046, 32));  // ni at 16 px
}

// Each program carries the version block (1.0.0.0, Chinese Simplified in UTF-16, its own file
// name) and the icon group 128 made of the images of resources/lumo.ico.
TEST_P(Package, ProgramsCarryTheVersionBlockAndTheIcon) {
  const std::string ico = e2e::ReadBytes(fs::path(LUMO_SOURCE_DIR) / "resources/lumo.ico");
  ASSERT_GE(ico.size(), 6u);
  const uint32_t ico_images = Le(ico, 4, 2);
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    const pe::Resources resources = pe::ReadResources(Read(program));

    ASSERT_EQ(resources.count(pe::kVersion), 1u) << "no version resource";
    ASSERT_EQ(resources.at(pe::kVersion).count(1), 1u) << "no version resource 1";
    const pe::Block version = pe::ReadBlock(resources.at(pe::kVersion).at(1));
    EXPECT_EQ(version.key, "VS_VERSION_INFO");
    ASSERT_EQ(version.value.size(), 52u);
    EXPECT_EQ(Le(version.value, 0, 4), 0xFEEF04BDu);
    EXPECT_EQ(Le(version.value, 8, 4), 0x00010000u);   // file version 1.0 ...
    EXPECT_EQ(Le(version.value, 12, 4), 0u);           // ... .0.0
    EXPECT_EQ(Le(version.value, 16, 4), 0x00010000u);  // product version 1.0 ...
    EXPECT_EQ(Le(version.value, 20, 4), 0u);           // ... .0.0

    const pe::Block* file_info = version.Child("StringFileInfo");
    ASSERT_NE(file_info, nullptr);
    const pe::Block* table = file_info->Child("080404B0");
    ASSERT_NE(table, nullptr) << "no string table for Chinese Simplified, UTF-16";
    std::map<std::string, std::string> strings;
    for (const pe::Block& value : table->children)
      strings[value.key] = pe::Utf16ToUtf8(value.value);
    const std::string stem = fs::path(program).stem().string();
    EXPECT_EQ(strings["FileVersion"], "1.0.0.0");
    EXPECT_EQ(strings["ProductVersion"], "1.0.0.0");
    EXPECT_EQ(strings["OriginalFilename"], program);
    EXPECT_EQ(strings["InternalName"], stem);
    EXPECT_EQ(strings["ProductName"], "LumoBlock");
    EXPECT_EQ(strings["CompanyName"], "LumoBlock team");
    EXPECT_EQ(strings["LegalCopyright"], kCopyright);
    EXPECT_EQ(strings["FileDescription"].rfind("LumoBlock " + stem, 0), 0u)
        << strings["FileDescription"];

    const pe::Block* var_info = version.Child("VarFileInfo");
    ASSERT_NE(var_info, nullptr);
    const pe::Block* translation = var_info->Child("Translation");
    ASSERT_NE(translation, nullptr);
    EXPECT_EQ(translation->value, std::string("\x04\x08\xB0\x04", 4));  // 0x0804, 1200

    // The group 128 lists its images (14 bytes each, the size at 8 and the icon's id at 12);
    // each is an icon resource holding the same bytes as the image of lumo.ico in that place.
    ASSERT_EQ(resources.count(pe::kIconGroup), 1u) << "no icon group";
    ASSERT_EQ(resources.at(pe::kIconGroup).count(128), 1u) << "no icon group 128";
    const std::string& group = resources.at(pe::kIconGroup).at(128);
    EXPECT_EQ(Le(group, 2, 2), 1u);
    ASSERT_EQ(Le(group, 4, 2), ico_images);
    for (uint32_t i = 0; i < ico_images; ++i) {
      const uint32_t id = Le(group, 6 + 14 * i + 12, 2);
      ASSERT_TRUE(resources.count(pe::kIcon) && resources.at(pe::kIcon).count(id))
          << "no icon " << id;
      const std::string& image = resources.at(pe::kIcon).at(id);
      EXPECT_EQ(image.size(), Le(group, 6 + 14 * i + 8, 4));
      EXPECT_TRUE(image == ico.substr(Le(ico, 6 + 16 * i + 12, 4), Le(ico, 6 + 16 * i + 8, 4)))
          << "icon " << id << " is not image " << i << " of lumo.ico";
    }
  }
}

// The start tag <name ...> of the first such element of the XML, or "" when there is none.
std::string StartTag(const std::string& xml, const std::string& name) {
  for (size_t at = xml.find("<" + name); at != std::string::npos;
       at = xml.find("<" + name, at + 1)) {
    const char next = at + 1 + name.size() < xml.size() ? xml[at + 1 + name.size()] : '\0';
    if (next != ' ' && next != '>' && next != '/' && next != '\n' && next != '\r') continue;
    const size_t end = xml.find('>', at);
    return end == std::string::npos ? "" : xml.substr(at, end + 1 - at);
  }
  return "";
}

// The first element of that name with its content, from its start tag to its end tag.
std::string Element(const std::string& xml, const std::string& name) {
  const std::string start = StartTag(xml, name);
  if (start.empty()) return "";
  const size_t at = xml.find(start);
  if (start.size() >= 2 && start[start.size() - 2] == '/') return start;
  const size_t end = xml.find("</" + name + ">", at);
  return end == std::string::npos ? "" : xml.substr(at, end + name.size() + 3 - at);
}

// Each program carries the application manifest (type 24, id 1): it runs as the user who
// starts it, says it supports Windows 7, 8, 8.1 and 10/11, takes the common controls 6 and
// is DPI-aware in the form Windows 7 reads, and leaves the ANSI code page to the system.
TEST_P(Package, ProgramsCarryTheManifest) {
  const char* const kSupportedOs[][2] = {
      {"Windows 7", "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"},
      {"Windows 8", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}"},
      {"Windows 8.1", "{1f676c76-80e1-4239-95bb-83d0f6d0da78}"},
      {"Windows 10 and 11", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"},
  };
  for (const char* program : kPrograms) {
    SCOPED_TRACE(program);
    const pe::Resources resources = pe::ReadResources(Read(program));
    ASSERT_TRUE(resources.count(24) && resources.at(24).count(1)) << "no manifest resource 1";
    const std::string& manifest = resources.at(24).at(1);
    EXPECT_EQ(manifest.rfind("<?xml", 0), 0u) << manifest.substr(0, 40);
    EXPECT_NE(Element(manifest, "assembly").find("</assembly>"), std::string::npos);

    const std::string level = StartTag(manifest, "requestedExecutionLevel");
    EXPECT_TRUE(Has(level, "level=\"asInvoker\"")) << level;
    EXPECT_TRUE(Has(level, "uiAccess=\"false\"")) << level;
    EXPECT_TRUE(Has(Element(manifest, "trustInfo"), level)) << "not inside trustInfo";

    const std::string application = Element(Element(manifest, "compatibility"), "application");
    for (const auto& [system, id] : kSupportedOs)
      EXPECT_TRUE(Has(application, "<supportedOS Id=\"" + std::string(id) + "\"/>"))
          << "no supportedOS for " << system;

    const std::string identity =
        StartTag(Element(Element(manifest, "dependency"), "dependentAssembly"), "assemblyIdentity");
    for (const char* attribute :
         {"type=\"win32\"", "name=\"Microsoft.Windows.Common-Controls\"", "version=\"6.0.0.0\"",
          "processorArchitecture=\"*\"", "publicKeyToken=\"6595b64144ccf1df\"", "language=\"*\""})
      EXPECT_TRUE(Has(identity, attribute)) << attribute << " not in " << identity;

    const std::string dpi = Element(Element(manifest, "windowsSettings"), "dpiAware");
    EXPECT_TRUE(Has(dpi, "xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\"")) << dpi;
    EXPECT_TRUE(Has(dpi, ">true</dpiAware>")) << dpi;

    EXPECT_FALSE(Has(manifest, "activeCodePage")) << "the ANSI code page must stay the system's";
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, Package, ::testing::Values(Platform::kWindows),
                         [](const auto& info) { return e2e::Name(info.param); });

// The Linux package.

const char* const kLinuxPrograms[] = {"stcprog",   "voiceprog", "ch32hex",
                                      "ch32drive", "ch57build", "lumoprep"};

fs::path Tarball() {
  return e2e::DistFolder(Platform::kLinux).parent_path() / "lumoblock-tools-linux-x86_64.tar.gz";
}

// Every test starts from the tar.gz unpacked with tar into its own scratch folder.
class LinuxPackage : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef LUMO_SANITIZED
    GTEST_SKIP() << "the sanitized build packs nothing";
#endif
    ASSERT_TRUE(fs::is_regular_file(Tarball())) << Tarball() << " is made by scripts/build";
    const fs::path unpacked = scratch_.path() / "unpacked";
    fs::create_directories(unpacked);
    const Outcome untar =
        e2e::Run({"tar", "-xzf", Tarball().string(), "-C", unpacked.string()}, scratch_.path());
    ASSERT_EQ(untar.status, 0) << untar.output;
    EXPECT_EQ(untar.output, "");
    tools_ = unpacked / "lumoblock-tools";
  }

  std::string Read(const std::string& relative) const { return e2e::ReadBytes(tools_ / relative); }

  ScratchFolder scratch_{"lumo-package"};
  fs::path tools_;
};

// The highest glibc symbol version in objdump -T output ("GLIBC_2.2.5" is {2, 2, 5}); empty
// when there is none.
std::vector<int> HighestGlibcVersion(const std::string& symbols) {
  const std::string key = "GLIBC_";
  std::vector<int> highest;
  for (size_t at = symbols.find(key); at != std::string::npos; at = symbols.find(key, at + 1)) {
    std::vector<int> version;
    size_t i = at + key.size();
    while (i < symbols.size() && std::isdigit(static_cast<unsigned char>(symbols[i]))) {
      int number = 0;
      for (; i < symbols.size() && std::isdigit(static_cast<unsigned char>(symbols[i])); ++i)
        number = number * 10 + (symbols[i] - '0');
      version.push_back(number);
      if (i + 1 < symbols.size() && symbols[i] == '.' &&
          std::isdigit(static_cast<unsigned char>(symbols[i + 1])))
        ++i;
    }
    highest = std::max(highest, version);
  }
  return highest;
}

// The oldest glibc that has every symbol version the folder's programs ask for, as "2.35".
std::string OldestGlibcFor(const fs::path& folder) {
  std::vector<int> highest;
  for (const char* name : kLinuxPrograms) {
    const Outcome symbols = e2e::Run({"objdump", "-T", (folder / name).string()}, folder);
    EXPECT_EQ(symbols.status, 0) << name << ": " << symbols.output;
    highest = std::max(highest, HighestGlibcVersion(symbols.output));
  }
  std::string text;
  for (int number : highest) text += (text.empty() ? "" : ".") + std::to_string(number);
  return text;
}

// The shared libraries a program names in its dynamic section.
std::set<std::string> NeededLibraries(const fs::path& program) {
  const Outcome readelf = e2e::Run({"readelf", "-d", program.string()}, program.parent_path());
  EXPECT_EQ(readelf.status, 0) << readelf.output;
  const std::string key = "Shared library: [";
  std::set<std::string> needed;
  for (size_t at = readelf.output.find(key); at != std::string::npos;
       at = readelf.output.find(key, at + 1)) {
    const size_t start = at + key.size();
    needed.insert(readelf.output.substr(start, readelf.output.find(']', start) - start));
  }
  return needed;
}

// The text with every run of blanks and line ends made one blank.
std::string OneLine(const std::string& text) {
  std::string line;
  for (char c : text) {
    const bool blank = c == ' ' || c == '\n';
    if (!blank)
      line += c;
    else if (!line.empty() && line.back() != ' ')
      line += ' ';
  }
  return line;
}

TEST_F(LinuxPackage, HoldsTheToolFolderItsTextsAndLicences) {
  ExpectToolFolderFiles(scratch_.path() / "unpacked", kLinuxPrograms, Platform::kLinux);

  // Every text is Unix text: no byte order mark, no carriage return.
  for (const char* name : {"README.txt", "LICENSE.txt", "licenses/WenQuanYi-Bitmap-Song.txt",
                           "licenses/Noto-Sans-CJK-SC.txt"}) {
    const std::string text = Read(name);
    EXPECT_NE(text.compare(0, 3, "\xEF\xBB\xBF"), 0) << name << " starts with a byte order mark";
    EXPECT_EQ(text.find('\r'), std::string::npos) << name << " has a carriage return";
  }

  // README.txt: the repository's text with the oldest glibc that the unpacked programs need.
  const std::string glibc = OldestGlibcFor(tools_);
  ASSERT_FALSE(glibc.empty()) << "the programs ask for no glibc symbol version";
  std::string source = e2e::ReadBytes(fs::path(LUMO_SOURCE_DIR) / "package/README-linux.txt");
  for (size_t at = source.find("@GLIBC@"); at != std::string::npos; at = source.find("@GLIBC@"))
    source.replace(at, 7, glibc);
  const std::string readme = Read("README.txt");
  EXPECT_EQ(readme, source);
  EXPECT_TRUE(Has(readme, "glibc " + glibc + u8" 或更新的版本")) << glibc;
  EXPECT_TRUE(Has(readme, "glibc " + glibc + " or later")) << glibc;
  // Both languages say how the host starts the tools, what the user must add to the folder,
  // how a serial adapter becomes a port, and where the run log is.
  for (const char* part : {u8"串口",
                           "Serial ports",
                           u8"当前文件夹",
                           "current folder",
                           u8"许可",
                           "Licences",
                           u8"运行记录",
                           "The run log",
                           "./stcprog COM3",
                           "./voiceprog COM3",
                           "LUMO_MSGBOX_LOG",
                           "lumo/SDCC/bin",
                           "ln -s /usr/bin/sdcc /usr/bin/makebin lumo/SDCC/bin/",
                           "lumo-asr/RISCV-GCC/bin/",
                           "riscv-none-embed-g++",
                           "asr-mcu/",
                           "ch57x/",
                           "ln -s /dev/ttyUSB0 ports/COM3",
                           "sudo usermod -aG dialout $USER",
                           "sudo apt remove brltty",
                           "lumoblock-tools-windows-x86.zip"})
    EXPECT_TRUE(Has(readme, part)) << "README.txt does not mention " << part;
  for (const char* name : kLinuxPrograms) EXPECT_TRUE(Has(readme, name)) << name;
  EXPECT_TRUE(Has(OneLine(readme),
                  "Each program appends its run to logs/<program>.log in the tool folder (or, "
                  "when that folder cannot be written, to $XDG_STATE_HOME/lumoblock or "
                  "~/.local/state/lumoblock); it keeps the last 20 runs. When something fails, "
                  "send that file."));

  // The licences as in the Windows package: ours from the repository, the fonts' with the
  // texts of their own licences.
  EXPECT_EQ(Read("LICENSE.txt"), e2e::ReadBytes(fs::path(LUMO_SOURCE_DIR) / "LICENSE"));
  const std::string wqy = Read("licenses/WenQuanYi-Bitmap-Song.txt");
  EXPECT_TRUE(Has(wqy, "WenQuanYi")) << wqy.substr(0, 400);
  EXPECT_TRUE(Has(wqy, "font embedding exception")) << wqy.substr(0, 400);
  EXPECT_TRUE(Has(wqy, "GNU GENERAL PUBLIC LICENSE\n                       Version 2, June 1991"))
      << "the complete text of the GPL, version 2, is missing";
  const std::string noto = Read("licenses/Noto-Sans-CJK-SC.txt");
  EXPECT_TRUE(Has(noto, "Google")) << noto.substr(0, 400);
  EXPECT_TRUE(Has(noto, "SIL OPEN FONT LICENSE Version 1.1")) << noto.substr(0, 400);
  EXPECT_TRUE(Has(noto, "PERMISSION & CONDITIONS")) << noto.substr(0, 400);
}

// The C++ runtime is linked into the programs: they name no shared library beyond glibc's
// own, so a system with an older libstdc++ (or none) starts them.
TEST_F(LinuxPackage, ProgramsNeedNoLibraryBeyondGlibc) {
  const std::set<std::string> glibc = {"libc.so.6",       "libm.so.6",  "ld-linux-x86-64.so.2",
                                       "libpthread.so.0", "libdl.so.2", "librt.so.1"};
  for (const char* name : kLinuxPrograms) {
    SCOPED_TRACE(name);
    const std::set<std::string> needed = NeededLibraries(tools_ / name);
    EXPECT_EQ(needed.count("libc.so.6"), 1u) << "not linked with the shared C library";
    for (const std::string& library : needed)
      EXPECT_EQ(glibc.count(library), 1u) << "needs " << library;
  }
}

// Each unpacked program starts from the unpacked folder, and lumoprep prepares a program with
// the unpacked font files, giving the bytes of the tool folder's lumoprep.
TEST_F(LinuxPackage, UnpackedProgramsRunAndLumoprepGivesTheToolFolderBytes) {
  const e2e::ToolFolder dist(Platform::kLinux);
  for (const char* name : kLinuxPrograms) {
    SCOPED_TRACE(name);
    const Outcome unpacked_run = e2e::Run({(tools_ / name).string(), "--version"}, tools_);
    EXPECT_EQ(unpacked_run.status, 0) << unpacked_run.output;
    EXPECT_EQ(unpacked_run.output, dist.RunProgram(name, {"--version"}).output);
  }

  const std::string user_program = u8"// 演示\n" + std::string(e2e::kStc8.hello);
  e2e::WriteBytes(tools_ / "lumo/main.c", user_program);
  const Outcome unpacked_run =
      e2e::Run({(tools_ / "lumoprep").string(), "stc8", "lumo\\main.c"}, tools_);
  const std::string unpacked_program = Read("lumo/main.c");
  dist.Write("lumo/main.c", user_program);
  const Outcome dist_run = dist.RunProgram("lumoprep", {"stc8", "lumo\\main.c"});
  const std::string dist_program = dist.Read("lumo/main.c");

  ASSERT_EQ(unpacked_run.status, 0) << unpacked_run.output;
  ASSERT_EQ(dist_run.status, 0) << dist_run.output;
  EXPECT_EQ(unpacked_run.output, dist_run.output);
  EXPECT_TRUE(unpacked_program == dist_program)
      << "outputs differ; sizes " << unpacked_program.size() << " and " << dist_program.size();
  // The call is rewritten and its array holds the records of the unpacked ziku3.bin.
  EXPECT_TRUE(Has(unpacked_program, "show_font16(2,hz16_C4E3BAC3);")) << unpacked_program;
  const std::string ziku = Read("ziku3.bin");
  ASSERT_EQ(ziku.size(), 3636302u);
  const std::string array = e2e::GlyphArray(unpacked_program, e2e::kHelloArray);
  ASSERT_EQ(array.size(), 64u) << unpacked_program;
  EXPECT_NE(array.substr(0, 32), std::string(32, '\0'));
  EXPECT_EQ(array.substr(0, 32), ziku.substr(1230046, 32));  // ni at 16 px
}

// Nothing of the machine, the user or the time of packing gets in: every entry is root's with
// fixed modes and one fixed time, the gzip header holds no name and no time, and the tool
// folder copied afresh (new file times) and packed again under another umask gives the same
// bytes.
TEST_F(LinuxPackage, PackingAgainGivesTheSameBytes) {
  const std::set<std::string> programs(std::begin(kLinuxPrograms), std::end(kLinuxPrograms));
  const Outcome listing =
      e2e::Run({"tar", "-tvzf", Tarball().string(), "--numeric-owner", "--full-time"},
               scratch_.path(), std::chrono::seconds(60), {"TZ=UTC"});
  ASSERT_EQ(listing.status, 0) << listing.output;
  std::istringstream lines(listing.output);
  std::string line;
  int entries = 0;
  while (std::getline(lines, line)) {
    SCOPED_TRACE(line);
    std::istringstream fields(line);
    std::string mode, owner, size, day, time, name;
    fields >> mode >> owner >> size >> day >> time >> name;
    ++entries;
    EXPECT_EQ(owner, "0/0");
    EXPECT_EQ(day + " " + time, "2026-01-01 00:00:00");
    const std::string base = fs::path(name).filename().string();
    const char* want = name.back() == '/'     ? "drwxr-xr-x"
                       : programs.count(base) ? "-rwxr-xr-x"
                                              : "-rw-r--r--";
    EXPECT_EQ(mode, want);
  }
  // The programs and font files, the top folder, README.txt, LICENSE.txt and licenses/ with
  // its two texts: the loop saw every entry.
  EXPECT_EQ(entries, int(std::size(kLinuxPrograms) + std::size(kFonts) + 6));

  const std::string tarball = e2e::ReadBytes(Tarball());
  ASSERT_GE(tarball.size(), 10u);
  EXPECT_EQ(tarball.substr(0, 3), "\x1f\x8b\x08");
  EXPECT_EQ(tarball[3] & 0x08, 0) << "the gzip header holds a file name";
  EXPECT_EQ(tarball.substr(4, 4), std::string(4, '\0')) << "the gzip header holds a time";

  const fs::path copy = scratch_.path() / "copy";
  fs::copy(e2e::DistFolder(Platform::kLinux), copy, fs::copy_options::recursive);
  const fs::path again = scratch_.path() / "again.tar.gz";
  const Outcome pack = e2e::Run(
      {"sh", "-c", "umask 077; exec \"$0\" \"$@\"",
       (fs::path(LUMO_SOURCE_DIR) / "package/pack-linux").string(), copy.string(), again.string()},
      scratch_.path(), std::chrono::seconds(120));
  ASSERT_EQ(pack.status, 0) << pack.output;
  EXPECT_TRUE(e2e::ReadBytes(again) == tarball) << "packing the same folder again differs";
}

}  // namespace
