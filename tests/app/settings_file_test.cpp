// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/settings_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Checks CSettingsFile against real files: what Load accepts, what Set refuses, and the exact
// bytes and permissions Save leaves. Each fixture test works in a directory named after itself, so
// tests do not disturb one another. The settings path lies two folders below it, and those folders
// are absent until Write or Save creates them. Write and Read go round CSettingsFile, so a test
// can plant damaged content and compare the saved bytes directly. The last test needs no
// directory: it changes environment variables and puts them back.
class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::path(SELLORA_BINARY_DIR) / "tmp" /
           ("settings_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // Clears what an interrupted earlier run may have left; a stale settings file would turn a
    // Missing result into Loaded.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    path_ = (dir_ / "config" / "sellora" / "ajustes").string();
  }
  void TearDown() override {
    // Only dir_ itself gets its rights back here. A test that locks a folder further down must
    // unlock it, or remove_all can fail.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(dir_);
  }
  // Replaces the whole file. The string is written by its length, so an embedded NUL byte reaches
  // the disk.
  void Write(const std::string& text) {
    fs::create_directories(fs::path(path_).parent_path());
    std::ofstream(path_, std::ios::binary) << text;
  }
  // A file that cannot be opened reads as an empty string.
  std::string Read() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path dir_;
  std::string path_;
};

TEST_F(SettingsFileTest, SavedValuesReadBackAndUnknownLinesStay) {
  Write("# escrito por una versión futura\nfutura.opcion = sí\n\nzoom=pagina\n");
  CSettingsFile settings(path_);
  ASSERT_EQ(settings.Load(), SettingsLoad::Loaded);
  EXPECT_EQ(settings.Get("futura.opcion"), "sí");
  EXPECT_TRUE(settings.Set("zoom", "ancho"));
  EXPECT_TRUE(settings.Set("ultima.carpeta", "/home/ana/Documentos con espacios"));
  EXPECT_TRUE(settings.SetInt("ventana.ancho", 1180));
  std::string error;
  ASSERT_TRUE(settings.Save(error)) << error;
  // Comment, blank line and order survive; "futura.opcion = sí" loses the spaces around its equals
  // sign, zoom changes where it stood, and new keys follow at the end in the order they were set.
  EXPECT_EQ(Read(),
            "# escrito por una versión futura\nfutura.opcion=sí\n\nzoom=ancho\n"
            "ultima.carpeta=/home/ana/Documentos con espacios\nventana.ancho=1180\n");
  EXPECT_EQ(fs::status(path_).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

  CSettingsFile again(path_);
  ASSERT_EQ(again.Load(), SettingsLoad::Loaded);
  EXPECT_EQ(again.Get("ultima.carpeta"), "/home/ana/Documentos con espacios");
  EXPECT_EQ(again.GetInt("ventana.ancho", 0, 100, 10000), 1180);
  // A number outside the limits gives the default, not the nearest limit: 1180 with a maximum of
  // 1000 returns 7.
  EXPECT_EQ(again.GetInt("ventana.ancho", 7, 100, 1000), 7);  // out of range
  EXPECT_EQ(again.GetInt("zoom", 7, 0, 1000), 7);             // not a number
  EXPECT_EQ(again.Get("falta", "x"), "x");
  again.Remove("zoom");
  ASSERT_TRUE(again.Save(error)) << error;
  EXPECT_EQ(Read().find("zoom"), std::string::npos);
}

// The file is replaced, never rewritten in place: a failed save leaves the
// old file whole and no temporary file behind.
TEST_F(SettingsFileTest, SavingReplacesTheFileAtomically) {
  CSettingsFile settings(path_);
  EXPECT_EQ(settings.Load(), SettingsLoad::Missing);
  EXPECT_TRUE(settings.Note().empty());
  settings.Set("zoom", "ancho");
  std::string error;
  ASSERT_TRUE(settings.Save(error)) << error;  // creates the folders
  EXPECT_EQ(fs::status(fs::path(path_).parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
  struct stat first {};
  ASSERT_EQ(stat(path_.c_str(), &first), 0);
  settings.Set("zoom", "pagina");
  ASSERT_TRUE(settings.Save(error)) << error;
  struct stat second {};
  ASSERT_EQ(stat(path_.c_str(), &second), 0);
  // The old file still exists while its replacement is written, so a different inode number shows
  // that a new file took its place.
  EXPECT_NE(first.st_ino, second.st_ino);
  if (geteuid() != 0) {  // root writes whatever the mode says
    // Without write permission no entry can be created in the folder, so a save that needs a new
    // file fails, while the old one stays readable.
    fs::permissions(fs::path(path_).parent_path(), fs::perms::owner_read | fs::perms::owner_exec);
    settings.Set("zoom", "100");
    EXPECT_FALSE(settings.Save(error));
    EXPECT_NE(error.find(path_.substr(0, path_.rfind('/'))), std::string::npos) << error;
    fs::permissions(fs::path(path_).parent_path(), fs::perms::owner_all);
    // The object already holds "100", but the disk keeps the value of the last save that
    // succeeded.
    EXPECT_EQ(Read(), "zoom=pagina\n");
  }
  size_t files = 0;
  for (const auto& entry : fs::directory_iterator(fs::path(path_).parent_path())) files += entry.exists();
  EXPECT_EQ(files, 1u);
}

TEST_F(SettingsFileTest, DamagedFileIsIgnoredWithANote) {
  // The first case opens with a valid line, which must not be used either: one bad line rejects
  // the whole file. The NUL case passes its length, 12, because the literal would otherwise end at
  // the NUL. The last is 70011 bytes of otherwise valid lines, so only its size is wrong.
  const std::string cases[] = {
      "zoom=ancho\nesto no es un ajuste\n",
      "Zoom=ancho\n",                            // keys are lower case
      std::string("zoom=an\0cho\n", 12),         // a NUL byte
      "ultima.carpeta=/home/\xff\xfe\n",         // not UTF-8
      "zoom=ancho\n" + std::string(70000, '#'),  // far too big for settings
  };
  for (const std::string& text : cases) {
    Write(text);
    CSettingsFile settings(path_);
    EXPECT_EQ(settings.Load(), SettingsLoad::Damaged) << text.substr(0, 40);
    EXPECT_EQ(settings.Get("zoom", "defecto"), "defecto");
    EXPECT_NE(settings.Note().find("dañado"), std::string::npos);
    EXPECT_NE(settings.Note().find(path_), std::string::npos);
  }
  // The next save replaces the damaged file.
  CSettingsFile settings(path_);
  // The oversized file of the last case is still on disk. Nothing of it is kept, so the save
  // writes the one value set here.
  settings.Load();
  settings.Set("zoom", "ancho");
  std::string error;
  ASSERT_TRUE(settings.Save(error)) << error;
  EXPECT_EQ(Read(), "zoom=ancho\n");
  EXPECT_TRUE(settings.Note().empty());
}

TEST_F(SettingsFileTest, SecretsAndBrokenValuesAreRefused) {
  CSettingsFile settings(path_);
  // The first five hold a secret word set off by a dot, dash or underscore, or alone; the other
  // four are malformed as keys.
  const char* refused[] = {"pin",         "dnie.pin", "p12.password", "pkcs12-contrasena",
                           "firma_clave", "",         "Mayusculas",   "con espacio",
                           "a=b"};
  for (const char* key : refused) EXPECT_FALSE(settings.Set(key, "x")) << key;
  // A line break in a value would become a second line of the file when saved.
  EXPECT_FALSE(settings.Set("lugar", "dos\nlineas"));
  EXPECT_FALSE(settings.Set("lugar", std::string_view("nul\0", 4)));
  EXPECT_TRUE(settings.Set("spinner.visible", "1"));  // "pin" only as a word of its own
  EXPECT_TRUE(settings.Set("tsa.url", "http://127.0.0.1:8080/tsa"));
  EXPECT_EQ(settings.Get("tsa.url"), "http://127.0.0.1:8080/tsa");
}

TEST(SettingsFilePath, FollowsXdgConfigHome) {
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const char* oldHome = std::getenv("HOME");
  // Copies are taken because setenv may invalidate the pointers getenv returned.
  const std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";
  setenv("HOME", "/home/ana", 1);
  setenv("XDG_CONFIG_HOME", "/srv/cfg", 1);
  EXPECT_EQ(CSettingsFile::DefaultPath(), "/srv/cfg/sellora/ajustes");
  setenv("XDG_CONFIG_HOME", "relativa", 1);  // not absolute: ignored
  EXPECT_EQ(CSettingsFile::DefaultPath(), "/home/ana/.config/sellora/ajustes");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(CSettingsFile::DefaultPath(), "/home/ana/.config/sellora/ajustes");
  unsetenv("HOME");
  EXPECT_EQ(CSettingsFile::DefaultPath(), "");
  // Both variables are unset by now, so one that was unset at the start needs no restoring.
  if (oldXdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
}

}  // namespace
