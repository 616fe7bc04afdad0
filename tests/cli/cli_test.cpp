// Runs through the real binary: firmware and program files that cannot be
// used, where the firmware is found, the options, the crash report. Each
// row is one run of tixa in a fresh directory, with its exact standard
// output, standard error and exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
// GCC 12 warns of libstdc++'s own regex states under the sanitizers.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <regex>
#pragma GCC diagnostic pop
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// From the build (tests/cli/CMakeLists.txt).
const std::string TIXA = TIXA_BINARY, FIRMWARE = OUR_FIRMWARE, GUEST = GUEST_DIR, INSTALLED = INSTALLED_BIOS,
                  RELATIVE = RELATIVE_BIOS, SDK = SDK_DIR, SDK_SOURCES = SDK_SOURCE_DIR;

// The limit covers one call of run, which polls for the end every 5 ms. A program stopped by it
// has its reason in Result::how, so the test fails with that text and not just with a wrong
// status.
constexpr int TIME_LIMIT_SECONDS = 20;  // a run that waits (on a FIFO, a frame of no instructions) fails

// Start-up lines.
const std::string BIOS_OK = "# Tixa # Loading Bios in memory...OK\n",
                  NO_BIOS = "# Tixa # Loading Bios in memory...bios not found!\n";
// hello.exe run to its end.
const std::string HELLO =
    BIOS_OK + "# Tixa # Loading exec hello.exe ... OK\nHello...\nExit System Call received...Bye!\n";
// vblankN.exe: the frame length is N thousand instructions.
std::string vblank(int n) {
  // The name is built here once for the expected text. A row has to use the same N in its setup
  // and arguments: vblank(5) goes with vblank5.exe and, unless N is the default 180, with "-v 5".
  std::string name = "vblank" + std::to_string(n) + ".exe";
  // "frame length: ok" is the guest's own verdict, so a row with this output shows that the frame
  // length was really in effect and not only accepted on the command line.
  return BIOS_OK + "# Tixa # Loading exec " + name +
         " ... OK\nframe length: ok\nExit System Call received...Bye!\n";
}
// 180 is the length that applies when no -v is accepted, so rows with a refused value expect this
// output. It must stay below BIOS_OK, which vblank reads: objects at namespace scope in one file
// are initialised in the order in which they are written.
const std::string V180 = vblank(180);

// Takes the bytes as they are, newlines included, for exact comparison. A file that cannot be
// opened gives an empty string, the same as an empty file.
std::string read_all(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// The stream is a temporary, destroyed at the end of the statement, so the text is flushed and the
// file closed before the caller starts a program that reads it.
void write_all(const fs::path &p, const std::string &text) { std::ofstream(p, std::ios::binary) << text; }

// Makes one shell word of an argument, for the command that reproduce prints. The test itself
// passes arguments through execv with no shell between, so this has no effect on the run.
std::string quoted(const std::string &a) {
  // An argument of plain characters stays as it is, to keep the command readable. The empty string
  // must be quoted, or the shell would drop it: the row with "-v" and "" would then hand the next
  // argument to -v.
  if (!a.empty() &&
      a.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_=./") ==
          std::string::npos)
    return a;
  // Inside single quotes the shell takes each character literally except the quote itself.
  std::string q = "'";
  // A quote closes the word, adds an escaped quote and opens the word again: it's becomes
  // 'it'\''s', which the shell joins into one argument.
  for (char c : a) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Replaces {BIN} (the directory of the copy of tixa), {RELATIVE}, {INSTALLED} and {VERSION}.
std::string expand(std::string text, const std::string &bin) {
  // The paths and the version differ from build to build and {BIN} from run to run, so the tables
  // hold these keys and the values go in just before the comparison.
  const std::pair<std::string, std::string> names[] = {
      {"{BIN}", bin}, {"{RELATIVE}", RELATIVE}, {"{INSTALLED}", INSTALLED}, {"{VERSION}", TIXA_VERSION}};
  // Each search starts again at the beginning and goes on until the key is gone, so a key may
  // occur several times, as {BIN} does in bios_nowhere. A value must not contain its own key, or
  // the loop would not end.
  for (const auto &[key, value] : names)
    for (size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), value);
  // For "{BIN}/{RELATIVE}" the first pass fills in the directory of the copy and the second the
  // path below it. Text without a key comes back unchanged.
  return text;
}

// Conditions on the machine that runs the tests, as bits tested with &: a row can ask for both
// with NOT_ROOT | NOT_INSTALLED. A test whose condition is not met is skipped, not failed.
enum Needs { ANYONE = 0, NOT_ROOT = 1, NOT_INSTALLED = 2 };

// One row of the tables below. Rows are written as aggregates without member names, so the order
// of the members is part of the table format: a member put in between would shift the values of
// the rows. New ones belong at the end, with a default, as needs has.
struct Case {
  const char *name;
  // What the run directory holds, in order:
  //   "bios"              our firmware as ./bios
  //   "copy NAME FROM"    FROM (in the guest programs' folder, or "firmware": ours) as NAME
  //   "text NAME TEXT"    a file NAME holding the rest of the line
  //   "dir NAME", "fifo NAME", "empty NAME"
  //   "lock NAME"         mode 000 for NAME made before
  //   "sdk NAME [AS]"     the SDK tests' console program file NAME (tests/sdk), as AS
  //   "tixa alone"        run a copy of tixa from a directory of its own ({BIN})
  //   "tixa beside FROM"  the same with FROM as the "bios" beside it
  //   "tixa installed FROM"  the same with FROM where an installation keeps it ({RELATIVE} from {BIN})
  //   anything else       that file of the guest programs' folder
  Strings setup;
  // The arguments after the program's name, each passed unchanged, so an empty string or one with
  // spaces reaches tixa as a single argument. Relative names are looked up in the run directory.
  Strings args;
  // Compared exactly. In these tables 0 is a run to the end, 1 a file or state that cannot be
  // used, and 2 an option value refused before the firmware is loaded.
  int status;
  // Both go through expand before the comparison, so they may hold its keys. Nothing else in them
  // is special: they are compared as text, not as patterns.
  std::string out, err;
  // An int and not a Needs, since joining two enumerators with | gives an int. Rows that leave it
  // out run on any machine.
  int needs = ANYONE;
};

// GoogleTest prints the parameter of a failed test through this operator. Without it, it would
// print the bytes of the object, which say nothing to the reader.
std::ostream &operator<<(std::ostream &os, const Case &c) { return os << c.name; }

// What one run left behind. A normal exit sets status and leaves how empty; any other end sets how
// and leaves status at -1.
struct Result {
  // A process exits with 0 to 255, so -1 cannot be mistaken for an exit status.
  int status = -1;
  std::string out, err, how;  // how: a signal or the time limit, when the run did not exit
};

// A fresh directory with the run directory in it, kept when the test fails.
class Tixa : public ::testing::Test {
 protected:
  // The directory top holds the run directory and, beside it, what tixa must not find among its
  // own files: the captured output, the configuration folder and the copy of the binary.
  void SetUp() override {
    // An array and not a pointer to the literal, because mkdtemp writes the name it chose over the
    // six X.
    char tmpl[] = "/tmp/tixa-cli-XXXXXX";
    // On failure this returns at once with top still empty, which TearDown tests for; GoogleTest
    // then skips the test body but still calls TearDown.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    top = tmpl;
    run_dir = top / "run";
    fs::create_directory(run_dir);
    // The binary of the build, used where it stands. A setup line that begins with "tixa" puts a
    // copy in its place.
    tixa = TIXA;
  }
  // Runs after the test body, when the result of the test is known.
  void TearDown() override {
    // mkdtemp failed, so there is nothing to remove and no path to give to remove_all.
    if (top.empty()) return;
    // The command that reproduce prints changes into this directory, so it must outlive a failed
    // test for that command to work.
    if (HasFailure()) {
      printf("kept in %s\n", top.c_str());
      return;
    }
    // Also removes files that "lock" left with mode 000: deleting a file needs write permission on
    // its directory, not on the file.
    fs::remove_all(top);
  }

  // "firmware" is a reserved word in setup lines and stands for our firmware image. Other names
  // are looked up in the guest programs' folder.
  fs::path guest_file(const std::string &from) {
    return from == "firmware" ? fs::path(FIRMWARE) : fs::path(GUEST) / from;
  }

  // Carries out one setup line. Lines run in the order of the row and may depend on earlier ones:
  // "lock fw" needs the file made before it, "copy v1.2/game ..." the directory from "dir v1.2".
  // The ASSERT below returns from this method only, so the callers check HasFatalFailure after
  // each line.
  void make(const std::string &line) {
    // The words are split at white space, so names in setup lines cannot contain spaces; only the
    // rest of a "text" line can.
    std::istringstream words(line);
    std::string verb, name, from;
    words >> verb >> name;
    // For a line of one word, such as "bios" or "hello.exe", name is empty and p is the run
    // directory itself; the branches for those lines do not use p.
    const fs::path p = run_dir / name;
    if (verb == "bios") {
      // copy_file without options throws when the target exists, so a row that makes the same file
      // twice fails instead of running with one of the two.
      fs::copy_file(FIRMWARE, run_dir / "bios");
    } else if (verb == "copy") {
      // "copy fw firmware" puts our firmware at run/fw. The name may also lead out of the run
      // directory: "copy ../bin/bios firmware" writes beside the copy of tixa, and needs an
      // earlier "tixa" line that made bin.
      words >> from;
      fs::copy_file(guest_file(from), p);
    } else if (verb == "text") {
      // Cuts the text out of the line itself, so its spaces and newlines survive. In "text x.sh
      // #!" the text starts at 4 + 4 + 2 = 10, which leaves "#!". With no text after the name the
      // start would lie past the end, where substr throws; min makes that an empty file.
      write_all(p, line.substr(std::min(line.size(), verb.size() + name.size() + 2)));
    } else if (verb == "sdk") {
      words >> from;
      // "sdk crash.exe game.exe" stores the program as game.exe; "sdk crash.exe" keeps its name.
      // The renaming lets a row separate the program's name from that of its symbol file.
      fs::copy_file(fs::path(SDK) / name, from.empty() ? p : run_dir / from);
    } else if (verb == "dir") {
      // Makes a single level: the parent must exist already.
      fs::create_directory(p);
    } else if (verb == "fifo") {
      // Nobody ever writes to the pipe, so a tixa that opened it for reading would block until the
      // time limit. These rows therefore show that the kind of file is checked first.
      ASSERT_EQ(mkfifo(p.c_str(), 0600), 0) << p;
    } else if (verb == "empty") {
      write_all(p, "");
    } else if (verb == "lock") {
      // Takes all permissions away, after which only root can still read the file; rows that use
      // it are marked NOT_ROOT.
      fs::permissions(p, fs::perms::none);
    } else if (verb == "tixa") {
      // With the executable in a directory of its own, the row decides whether there is firmware
      // beside it.
      fs::create_directory(top / "bin");
      // From here on run and reproduce use the copy. The test bodies take top/bin as the value of
      // {BIN}, so the directory's name must agree with theirs.
      tixa = top / "bin" / "tixa";
      // The copy keeps the file's mode, and with it the permission to execute.
      fs::copy_file(TIXA, tixa);
      if (name == "beside") {
        // "tixa beside boot_stuck3.bin" puts a firmware there that cannot run hello.exe to its
        // end, so the expected output also proves which of two images was taken.
        words >> from;
        fs::copy_file(guest_file(from), top / "bin" / "bios");
      } else if (name == "installed") {  // as an installation keeps it, relative to the executable
        words >> from;
        // RELATIVE counts from the executable's directory, which is why the path is built from bin
        // and not from top.
        fs::path bios = top / "bin" / RELATIVE;
        // RELATIVE may have several levels, and copy_file does not create them.
        fs::create_directories(bios.parent_path());
        fs::copy_file(guest_file(from), bios);
      }
    } else {
      // The first word is the path of a guest file, and only its last part is kept: a file from a
      // subfolder lands directly in the run directory. A misspelt verb also ends up here and fails
      // because no such file exists.
      fs::copy_file(fs::path(GUEST) / verb, run_dir / fs::path(verb).filename());
    }
  }

  // Runs tixa in the run directory with no display, standard input closed.
  Result run(const Strings &args) {
    // Forks, sends the child's output to files, and polls until it ends or the time is up. Files
    // and not pipes, because the parent reads nothing while it waits: a child that filled a pipe
    // would block.
    Result r;
    // The child leaves only through execv or _exit. A plain exit would flush the output buffers
    // copied from the test program and run its exit handlers a second time.
    pid_t pid = fork();
    if (pid == 0) {
      // Outside the run directory, so tixa finds there only what the row made. O_TRUNC matters
      // when one test calls run several times: a shorter output must not keep the end of a longer
      // one.
      int out = open((top / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int err = open((top / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      // Reads from standard input meet the end of the file at once, instead of waiting on the
      // terminal of whoever runs the tests.
      int in = open("/dev/null", O_RDONLY);
      // 125 here, and 126 when execv fails, are statuses that no row expects, so a run that could
      // not be started is not taken for one of tixa's own failures.
      if (out < 0 || err < 0 || in < 0 || chdir(run_dir.c_str()) != 0) _exit(125);
      // The descriptors are moved only after all the opens and the chdir have succeeded.
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      // Without an X display tixa runs headless, the same on a desktop as on a build machine. The
      // printed command does this with env -u.
      unsetenv("DISPLAY");
      setenv("XDG_CONFIG_HOME", (top / "config").c_str(), 1);  // none of the user's key file
      // execv wants pointers to non-const char but does not change the strings. They belong to the
      // child's copy of args and tixa, which lasts until the new program replaces it.
      std::vector<char *> argv{const_cast<char *>(tixa.c_str())};
      for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
      // The list has no count: the null pointer marks its end.
      argv.push_back(nullptr);
      // Comes after the chdir and does not search PATH, so a relative path would be taken from the
      // run directory. It returns only when it fails.
      execv(argv[0], argv.data());
      _exit(126);
    }
    // Must return before the wait below: to waitpid a pid of -1 means any child, and to kill it
    // means every process that the user may signal.
    if (pid < 0) {
      r.how = "fork failed";
      return r;
    }
    int st = 0;
    // The steady clock does not jump when the system's time is set, so the limit is real elapsed
    // time.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(TIME_LIMIT_SECONDS);
    // With WNOHANG waitpid returns 0 while the child runs and its pid once it has ended; st is
    // then filled in and the child is reaped.
    while (waitpid(pid, &st, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        kill(pid, SIGKILL);
        // Waits without WNOHANG, since the signal is certain to end the child: this reaps it, and
        // its output files are no longer written when they are read.
        waitpid(pid, &st, 0);
        // Set before the test for signals below, which would otherwise report only "ended by
        // signal 9" and hide that the time limit was the cause.
        r.how = "still running after " + std::to_string(TIME_LIMIT_SECONDS) + " s: killed";
        break;
      }
      // Short against a run, so a quick program costs little waiting, yet long enough that the
      // poll does not take up a processor.
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A crash of tixa itself ends here with its signal number. The errors of a guest program are
    // different: tixa reports those and exits with a status.
    if (r.how.empty() && WIFSIGNALED(st)) r.how = "ended by signal " + std::to_string(WTERMSIG(st));
    // False after a signal, so status then keeps its -1.
    if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
    // Read only after the child has ended, when the files are complete.
    r.out = read_all(top / "stdout");
    r.err = read_all(top / "stderr");
    return r;
  }

  // The text added to failed checks: a shell command that repeats the run by hand, and the ctest
  // call that repeats the test with its setup.
  std::string reproduce(const Strings &args) {
    // Works only while the directory exists, which TearDown sees to after a failure.
    std::string cmd = "cd " + quoted(run_dir) + " && env -u DISPLAY " + quoted(tixa);
    for (const std::string &a : args) cmd += " " + quoted(a);
    // Not null only while a test is running, so this method must be called from a test body.
    const auto *test = ::testing::UnitTest::GetInstance()->current_test_info();
    // For the row bios_dir of the first table the name is Files/Cli.Run/bios_dir. The $ ends the
    // pattern there; without it ctest would also run bios_dir_here_ours_beside.
    return "reproduce: " + cmd + "\n      or: ctest -R '" + std::string(test->test_suite_name()) + "." +
           test->name() + "$' --output-on-failure";
  }

  // Absolute paths, apart from what the build gives for tixa: top is the fresh directory, run_dir
  // the working directory of the child, tixa the executable that run starts.
  fs::path top, run_dir, tixa;
};

// Adds the row to the fixture. The three tables of Case share this class and its single test body,
// and differ only in the name they are instantiated under.
class Cli : public Tixa, public ::testing::WithParamInterface<Case> {};

// The order is fixed: check the conditions, build the directory, run once, then compare all the
// results, so that one failed run shows every difference together.
TEST_P(Cli, Run) {
  const Case &c = GetParam();
  // Root is not bound by permission bits, so tixa would read the file and the expected "permission
  // denied" would not appear.
  if ((c.needs & NOT_ROOT) && geteuid() == 0) GTEST_SKIP() << "as root, a file of mode 000 can still be read";
  // This place is searched last and lies outside the test's directory, so the test cannot hide a
  // file that is there; the rows that expect no firmware at all would find one.
  if ((c.needs & NOT_INSTALLED) && fs::exists(INSTALLED))
    GTEST_SKIP() << INSTALLED << " exists, and tixa would take that firmware";
  for (const std::string &line : c.setup) {
    // Names the setup line in each failure reported while it is carried out.
    SCOPED_TRACE("setting up: " + line);
    make(line);
    // Stops before the run, because results from a half-made directory would only hide the real
    // cause.
    if (HasFatalFailure()) return;
  }
  Result got = run(c.args);
  // bin is computed even when the row made no copy; the expected text then has no {BIN} and the
  // value goes unused.
  const std::string bin = (top / "bin").string(), how = reproduce(c.args);
  const std::string expected_out = expand(c.out, bin), expected_err = expand(c.err, bin);
  // Checked first, so that a signal or the time limit is read before the wrong status and the cut
  // output that follow from it.
  EXPECT_EQ(got.how, "") << how;
  EXPECT_EQ(got.status, c.status) << "exit status\n" << how;
  EXPECT_EQ(got.out, expected_out) << "standard output\n" << how;
  EXPECT_EQ(got.err, expected_err) << "standard error\n" << how;
}

// GoogleTest accepts only letters, digits and underscores here, and each name once per table. That
// is why the rows are named bios_dir and not "bios dir".
std::string case_name(const ::testing::TestParamInfo<Case> &info) { return info.param.name; }

// ---- firmware and program files that cannot be used ---------------------------------
const std::string INVALID = BIOS_OK + "File invalid\n";

// The output shows how far each run got: rows with unusable firmware stop at NO_BIOS, while those
// with an unusable program have BIOS_OK first. The cause stands on standard error alone. Where two
// images are present, one is boot_stuck3.bin and HELLO shows that the other was chosen.
const Case files[] = {
    // --bios=FILE: that file alone
    {"bios_dir",
     {"dir fw", "hello.exe"},
     {"--bios=fw", "hello.exe"},
     1,
     NO_BIOS,
     "tixa: fw/ is a directory, not a firmware image\n"},
    {"bios_empty",
     {"empty fw", "hello.exe"},
     {"--bios=fw", "hello.exe"},
     1,
     NO_BIOS,
     "tixa: fw is empty (0 bytes), not a firmware image\n"},
    {"bios_fifo",
     {"fifo fw", "hello.exe"},
     {"--bios=fw", "hello.exe"},
     1,
     NO_BIOS,
     "tixa: fw is a FIFO (named pipe), not a firmware image\n"},
    {"bios_dev_zero",
     {"hello.exe"},
     {"--bios=/dev/zero", "hello.exe"},
     1,
     NO_BIOS,
     "tixa: /dev/zero is a character device, not a firmware image\n"},
    {"bios_missing",
     {"bios", "hello.exe"},
     {"--bios=nosuch", "hello.exe"},
     1,
     NO_BIOS,
     "tixa: nosuch: no such file\n"},
    {"bios_unreadable",
     {"copy fw firmware", "lock fw", "hello.exe"},
     {"--bios=fw", "hello.exe"},
     1,
     NO_BIOS,
     "tixa: fw: permission denied (the file cannot be read)\n",
     NOT_ROOT},
    {"bios_given_no_fallback",
     {"tixa beside firmware", "bios", "hello.exe"},
     {"--bios=nosuch", "hello.exe"},
     1,
     NO_BIOS,
     "tixa: nosuch: no such file\n"},
    // without --bios: the working directory's "bios", then ours beside the executable
    {"bios_dir_here_ours_beside",
     {"tixa beside firmware", "dir bios", "hello.exe"},
     {"hello.exe"},
     0,
     HELLO,
     "tixa: bios/ is a directory, not a firmware image\n"
     "tixa: using the firmware beside the executable: {BIN}/bios\n"},
    {"bios_none_here_ours_beside",
     {"tixa beside firmware", "hello.exe"},
     {"hello.exe"},
     0,
     HELLO,
     "tixa: using the firmware beside the executable: {BIN}/bios\n"},
    {"bios_here_first", {"tixa beside boot_stuck3.bin", "bios", "hello.exe"}, {"hello.exe"}, 0, HELLO, ""},
    {"bios_installed_beside_the_bin",
     {"tixa installed firmware", "hello.exe"},
     {"hello.exe"},
     0,
     HELLO,
     "tixa: using the firmware where Tixa is installed: {BIN}/{RELATIVE}\n"},
    {"bios_beside_before_installed",
     {"tixa installed boot_stuck3.bin", "copy ../bin/bios firmware", "hello.exe"},
     {"hello.exe"},
     0,
     HELLO,
     "tixa: using the firmware beside the executable: {BIN}/bios\n"},
    {"bios_nowhere",
     {"tixa alone", "hello.exe"},
     {"hello.exe"},
     1,
     NO_BIOS,
     "tixa: bios: no such file\n"
     "tixa: {BIN}/bios: no such file\n"
     "tixa: {BIN}/{RELATIVE}: no such file\n"
     "tixa: {INSTALLED}: no such file\n"
     "tixa: no firmware image found: name one with --bios=FILE\n",
     NOT_INSTALLED},
    {"bios_dir_here_none_beside",
     {"tixa alone", "dir bios", "hello.exe"},
     {"hello.exe"},
     1,
     NO_BIOS,
     "tixa: bios/ is a directory, not a firmware image\n"
     "tixa: {BIN}/bios: no such file\n"
     "tixa: {BIN}/{RELATIVE}: no such file\n"
     "tixa: {INSTALLED}: no such file\n"
     "tixa: no firmware image found: name one with --bios=FILE\n",
     NOT_INSTALLED},
    // files of the command line
    {"file_good", {"bios", "hello.exe"}, {"hello.exe"}, 0, HELLO, ""},
    {"file_missing", {"bios"}, {"nosuch.exe"}, 1, INVALID, "tixa: nosuch.exe: no such file\n"},
    {"file_unreadable",
     {"bios", "copy game.exe hello.exe", "lock game.exe"},
     {"game.exe"},
     1,
     INVALID,
     "tixa: game.exe: permission denied (the file cannot be read)\n",
     NOT_ROOT},
    {"file_dir",
     {"bios", "dir sub"},
     {"sub"},
     1,
     INVALID,
     "tixa: sub/ is a directory, not an executable or a load script\n"},
    {"file_dir_slash",
     {"bios", "dir sub"},
     {"sub/"},
     1,
     INVALID,
     "tixa: sub/ is a directory, not an executable or a load script\n"},
    {"file_fifo",
     {"bios", "fifo pipe"},
     {"pipe"},
     1,
     INVALID,
     "tixa: pipe is a FIFO (named pipe), not an executable or a load script\n"},
    {"file_dev_zero",
     {"bios"},
     {"/dev/zero"},
     1,
     INVALID,
     "tixa: /dev/zero is a character device, not an executable or a load script\n"},
    {"file_empty",
     {"bios", "empty e.exe"},
     {"e.exe"},
     1,
     INVALID,
     "tixa: e.exe is 0 bytes long: too short for an executable header or a load script\n"},
    {"file_not_a_program",
     {"bios", "text x.bin Xnot a program\n"},
     {"x.bin"},
     1,
     INVALID,
     "tixa: x.bin is not an executable (first byte P) or a load script (D, L or S): "
     "it begins 58 6e 6f 74 20 61 20 70\n"},
    {"file_not_a_program_short",
     {"bios", "text x.sh #!"},
     {"x.sh"},
     1,
     INVALID,
     "tixa: x.sh is not an executable (first byte P) or a load script (D, L or S): it begins 23 21\n"},
    {"file_elf_exe_beside",
     {"bios", "copy hello.elf hello.dir/hello.elf", "hello.exe"},
     {"hello.elf"},
     1,
     INVALID,
     "tixa: hello.elf is an ELF file: convert it with elf2exe, or run hello.exe\n"},
    {"file_elf_alone",
     {"bios", "copy hello.elf hello.dir/hello.elf"},
     {"hello.elf"},
     1,
     INVALID,
     "tixa: hello.elf is an ELF file: convert it with elf2exe into hello.exe\n"},
    {"file_elf_no_suffix",
     {"bios", "dir v1.2", "copy v1.2/game hello.dir/hello.elf"},
     {"v1.2/game"},
     1,
     INVALID,
     "tixa: v1.2/game is an ELF file: convert it with elf2exe into v1.2/game.exe\n"},
    {"file_bad_after_good",
     {"bios", "hello.exe", "dir sub"},
     {"hello.exe", "sub"},
     1,
     BIOS_OK + "# Tixa # Loading exec hello.exe ... OK\nFile invalid\n",
     "tixa: sub/ is a directory, not an executable or a load script\n"},
    // what a load script names
    {"script_data_dev_zero",
     {"bios", "text s.pll DATA /dev/zero 80020000"},
     {"s.pll"},
     1,
     BIOS_OK + "# Tixa # Loading data /dev/zero at 0x80020000 ... File invalid\n",
     "tixa: /dev/zero is a character device, not a data file (DATA in s.pll)\n"},
    {"script_load_dev_zero",
     {"bios", "text s.pll LOAD /dev/zero"},
     {"s.pll"},
     1,
     INVALID,
     "tixa: /dev/zero is a character device, not an executable (LOAD in s.pll)\n"},
    {"script_data_dir",
     {"bios", "dir sub", "text s.pll DATA sub 80020000"},
     {"s.pll"},
     1,
     BIOS_OK + "# Tixa # Loading data sub at 0x80020000 ... File invalid\n",
     "tixa: sub/ is a directory, not a data file (DATA in s.pll)\n"},
    {"script_load_dir",
     {"bios", "dir sub", "text s.pll LOAD sub\nSETPC 80010000"},
     {"s.pll"},
     1,
     INVALID,
     "tixa: sub/ is a directory, not an executable (LOAD in s.pll)\n"},
    {"script_data_fifo",
     {"bios", "fifo pipe", "text s.pll DATA pipe 80020000"},
     {"s.pll"},
     1,
     BIOS_OK + "# Tixa # Loading data pipe at 0x80020000 ... File invalid\n",
     "tixa: pipe is a FIFO (named pipe), not a data file (DATA in s.pll)\n"},
    {"script_load_fifo",
     {"bios", "fifo pipe", "text s.pll LOAD pipe"},
     {"s.pll"},
     1,
     INVALID,
     "tixa: pipe is a FIFO (named pipe), not an executable (LOAD in s.pll)\n"},
    {"script_data_missing",
     {"bios", "text s.pll DATA nosuch.dat 80020000"},
     {"s.pll"},
     1,
     BIOS_OK + "# Tixa # Loading data nosuch.dat at 0x80020000 ... File invalid\n",
     "tixa: nosuch.dat: no such file (DATA in s.pll)\n"},
    {"script_load_missing",
     {"bios", "text s.pll LOAD nosuch.exe"},
     {"s.pll"},
     1,
     INVALID,
     "tixa: nosuch.exe: no such file (LOAD in s.pll)\n"},
    {"script_data_unreadable",
     {"bios", "text d.bin 0123", "lock d.bin", "text s.pll DATA d.bin 80020000"},
     {"s.pll"},
     1,
     BIOS_OK + "# Tixa # Loading data d.bin at 0x80020000 ... File invalid\n",
     "tixa: d.bin: permission denied (the file cannot be read) (DATA in s.pll)\n",
     NOT_ROOT},
    {"script_no_name",
     {"bios", "text s.pll DATA"},
     {"s.pll"},
     1,
     BIOS_OK + "PLL File s.pll: file name missing\nFile invalid\n",
     "tixa: s.pll: DATA without a file name\n"},
    {"script_no_address",
     {"bios", "text s.pll SETPC zzz"},
     {"s.pll"},
     1,
     BIOS_OK + "PLL File s.pll: hexadecimal address missing\nFile invalid\n",
     "tixa: s.pll: SETPC without a hexadecimal address\n"},
};
// The first argument becomes the front of the test names, as in Files/Cli.Run/file_good.
INSTANTIATE_TEST_SUITE_P(Files, Cli, ::testing::ValuesIn(files), case_name);

// ---- options ----------------------------------------------------------------------
const std::string RANGE = ": not 1 to 2147483 (thousands of instructions per frame); the frame stays ";

// Bad -v values and unknown options are reported and the run goes on, with status 0. Bad values of
// --gdb, --cpu, --scale and --aspect end it with status 2 and no firmware line. For -v the value
// counts thousands: 2147483 gives 2147483000, which fits in 31 bits, and 2147484 does not; 4294968
// gives 4294968000, which would wrap to 704 in 32 bits and look valid.
const Case options[] = {
    {"version", {}, {"--version"}, 0, "tixa {VERSION}\n", ""},  // before the firmware is looked for
    {"version_among_others",
     {"bios", "hello.exe"},
     {"-v", "5", "hello.exe", "--version"},
     0,
     "tixa {VERSION}\n",
     ""},
    {"unknown",
     {"bios", "hello.exe"},
     {"--foo", "hello.exe"},
     0,
     HELLO,
     "tixa: unknown option --foo ignored (see --help)\n"},
    {"unknown_with_value",
     {"bios", "hello.exe"},
     {"hello.exe", "--frames-max=3"},
     0,
     HELLO,
     "tixa: unknown option --frames-max=3 ignored (see --help)\n"},
    {"v_without_value",
     {"bios", "vblank180.exe"},
     {"vblank180.exe", "-v"},
     0,
     V180,
     "tixa: -v without a value; the frame stays 180 thousand instructions\n"},
    {"v_not_a_number",
     {"bios", "vblank180.exe"},
     {"-v", "abc", "vblank180.exe"},
     0,
     V180,
     "tixa: -v abc: not a decimal number; the frame stays 180 thousand instructions\n"},
    {"v_number_and_more",
     {"bios", "vblank180.exe"},
     {"-v", "1k", "vblank180.exe"},
     0,
     V180,
     "tixa: -v 1k: not a decimal number; the frame stays 180 thousand instructions\n"},
    {"v_empty",
     {"bios", "vblank180.exe"},
     {"-v", "", "vblank180.exe"},
     0,
     V180,
     "tixa: -v : not a decimal number; the frame stays 180 thousand instructions\n"},
    {"v_help_is_a_value",
     {"bios", "vblank180.exe"},
     {"-v", "-h", "vblank180.exe"},
     0,
     V180,
     "tixa: -v -h: not a decimal number; the frame stays 180 thousand instructions\n"},
    {"v_minus_one",
     {"bios", "vblank180.exe"},
     {"-v", "-1", "vblank180.exe"},
     0,
     V180,
     "tixa: -v -1" + RANGE + "180 thousand instructions\n"},
    {"v_overflows_int32",
     {"bios", "vblank180.exe"},
     {"-v", "2147484", "vblank180.exe"},
     0,
     V180,
     "tixa: -v 2147484" + RANGE + "180 thousand instructions\n"},
    {"v_wraps_uint32",
     {"bios", "vblank180.exe"},
     {"-v", "4294968", "vblank180.exe"},
     0,
     V180,
     "tixa: -v 4294968" + RANGE + "180 thousand instructions\n"},
    {"v_past_long",
     {"bios", "vblank180.exe"},
     {"-v", "99999999999999999999", "vblank180.exe"},
     0,
     V180,
     "tixa: -v 99999999999999999999" + RANGE + "180 thousand instructions\n"},
    {"v_prefix_named",
     {"bios", "vblank180.exe"},
     {"-vee", "0", "vblank180.exe"},
     0,
     V180,
     "tixa: -vee 0" + RANGE + "180 thousand instructions\n"},
    {"v_keeps_earlier_value",
     {"bios", "vblank5.exe"},
     {"-v", "5", "-v", "0", "vblank5.exe"},
     0,
     vblank(5),
     "tixa: -v 0" + RANGE + "5 thousand instructions\n"},
    {"v_largest", {"bios", "hello.exe"}, {"-v", "2147483", "hello.exe"}, 0, HELLO, ""},
    {"v_one", {"bios", "vblank1.exe"}, {"-v", "1", "vblank1.exe"}, 0, vblank(1), ""},
    {"X_not_reported", {"bios", "vblank180.exe"}, {"-X", "abc", "vblank180.exe", "-X"}, 0, V180, ""},
    // --gdb's port is checked before anything runs
    // the pad's key file: --keys must name one that can be read; its bad
    // lines are said and the default keys kept
    {"keys_missing",
     {"bios", "hello.exe"},
     {"--keys=nokeys.conf", "hello.exe"},
     2,
     "",
     "tixa: --keys=nokeys.conf: cannot be read: No such file or directory (see --help)\n"},
    {"keys_a_directory",
     {"bios", "hello.exe", "dir keys"},
     {"hello.exe", "--keys=keys"},
     2,
     "",
     "tixa: --keys=keys: cannot be read: Is a directory (see --help)\n"},
    {"keys_no_name",
     {"bios", "hello.exe"},
     {"--keys=", "hello.exe"},
     2,
     "# Tixa # --keys=: expected a file name (see --help)\n",
     ""},
    {"keys_good",
     {"bios", "hello.exe", "text keys.conf cross = k"},
     {"--keys=keys.conf", "hello.exe"},
     0,
     HELLO,
     ""},
    {"keys_bad_line",
     {"bios", "hello.exe", "text keys.conf cross = Foo"},
     {"--keys=keys.conf", "hello.exe"},
     0,
     HELLO,
     "tixa: keys.conf:1: unknown key 'Foo'\n"
     "tixa: keys.conf: not used: the pad keeps its default keys and controller inputs\n"},
    {"gdb_port_too_large",
     {"bios", "hello.exe"},
     {"--gdb=65536", "hello.exe"},
     2,
     "# Tixa # --gdb=65536: expected a port from 0 to 65535 (see --help)\n",
     ""},
    {"gdb_port_not_a_number",
     {"bios", "hello.exe"},
     {"--gdb=x", "hello.exe"},
     2,
     "# Tixa # --gdb=x: expected a number from 0 up (see --help)\n",
     ""},
    // --cpu names a backend; the program runs the same on each
    {"cpu_recompiler", {"bios", "hello.exe"}, {"--cpu=recompiler", "hello.exe"}, 0, HELLO, ""},
    {"cpu_interpreter",
     {"bios", "vblank5.exe"},
     {"--cpu=interpreter", "-v", "5", "vblank5.exe"},
     0,
     vblank(5),
     ""},
    {"cpu_recompiler_frames",
     {"bios", "vblank5.exe"},
     {"-v", "5", "--cpu=recompiler", "vblank5.exe"},
     0,
     vblank(5),
     ""},
    {"cpu_unknown",
     {"bios", "hello.exe"},
     {"--cpu=jit", "hello.exe"},
     2,
     "# Tixa # --cpu=jit: expected interpreter or recompiler (see --help)\n",
     ""},
    // the window's view options are checked before anything runs
    {"scale_zero",
     {"bios", "hello.exe"},
     {"--scale=0", "hello.exe"},
     2,
     "# Tixa # --scale=0: expected a whole number from 1 to 16, or fit (see --help)\n",
     ""},
    {"scale_too_large",
     {"bios", "hello.exe"},
     {"--scale=17", "hello.exe"},
     2,
     "# Tixa # --scale=17: expected a whole number from 1 to 16, or fit (see --help)\n",
     ""},
    {"scale_not_a_number",
     {"bios", "hello.exe"},
     {"--scale=2x", "hello.exe"},
     2,
     "# Tixa # --scale=2x: expected a whole number from 1 to 16, or fit (see --help)\n",
     ""},
    {"scale_empty",
     {"bios", "hello.exe"},
     {"--scale=", "hello.exe"},
     2,
     "# Tixa # --scale=: expected a whole number from 1 to 16, or fit (see --help)\n",
     ""},
    {"aspect_other",
     {"bios", "hello.exe"},
     {"--aspect=16:9", "hello.exe"},
     2,
     "# Tixa # --aspect=16:9: the one picture shape is 4:3 (see --help)\n",
     ""},
    {"scale_and_aspect_headless",
     {"bios", "hello.exe"},
     {"--scale=16", "--aspect=4:3", "--smooth", "--fullscreen", "hello.exe"},
     0,
     HELLO,
     ""},
};
// The same test body as for the file rows, under the name Options/Cli.Run.
INSTANTIATE_TEST_SUITE_P(Options, Cli, ::testing::ValuesIn(options), case_name);

// ---- save states that cannot be loaded or saved -------------------------------------
// (tests/state: states that load, and bad contents of every kind)
const std::string LOADED_HELLO = BIOS_OK + "# Tixa # Loading exec hello.exe ... OK\n",
                  LOADED_IDLE = BIOS_OK + "# Tixa # Loading exec idle.exe ... OK\nwaiting for a signal\n",
                  NOT_LOADED = "tixa: the state is not loaded: ",
                  NOT_SAVED = "tixa: the state is not saved: ";

// A state is read after the program is loaded and before it runs: the load rows have the "Loading
// exec" line but not "Hello...". The save rows let idle.exe run one frame, so its own line
// appears, and fail afterwards. An empty file name is refused earlier, with status 2 and no
// firmware line.
const Case states[] = {
    {"load_missing",
     {"bios", "hello.exe"},
     {"--load-state=none", "hello.exe"},
     1,
     LOADED_HELLO,
     NOT_LOADED + "none: no such file\n"},
    {"load_dir",
     {"bios", "hello.exe", "dir st"},
     {"hello.exe", "--load-state=st"},
     1,
     LOADED_HELLO,
     NOT_LOADED + "st is a directory, not a save state\n"},
    {"load_fifo",
     {"bios", "hello.exe", "fifo st"},
     {"hello.exe", "--load-state=st"},
     1,
     LOADED_HELLO,
     NOT_LOADED + "st is not a regular file, not a save state\n"},
    {"load_empty",
     {"bios", "empty st"},
     {"--load-state=st"},
     1,
     BIOS_OK,
     NOT_LOADED + "st: empty (0 bytes), not a save state\n"},
    {"load_text",
     {"bios", "text st not a state"},
     {"--load-state=st"},
     1,
     BIOS_OK,
     NOT_LOADED + "st: not a Tixa save state (no TIXASTATE mark at its start)\n"},
    {"load_cut_in_magic",
     {"bios", "text st TIXASTATE"},
     {"--load-state=st"},
     1,
     BIOS_OK,
     NOT_LOADED + "st: truncated: 9 bytes, too short for a state's header\n"},
    {"load_unreadable",
     {"bios", "text st x", "lock st"},
     {"--load-state=st"},
     1,
     BIOS_OK,
     NOT_LOADED + "st: Permission denied\n",
     NOT_ROOT},
    {"save_no_dir",
     {"bios", "idle.exe"},
     {"--frames=1", "--save-state=nodir/st", "idle.exe"},
     1,
     LOADED_IDLE,
     NOT_SAVED + "cannot write in nodir: No such file or directory\n"},
    {"save_over_dir",
     {"bios", "idle.exe", "dir st"},
     {"--frames=1", "--save-state=st", "idle.exe"},
     1,
     LOADED_IDLE,
     NOT_SAVED + "st exists and is not a regular file: not replaced\n"},
    {"save_no_name",
     {"bios"},
     {"--save-state="},
     2,
     "# Tixa # --save-state=: expected a file name (see --help)\n",
     ""},
    {"load_no_name",
     {"bios"},
     {"--load-state="},
     2,
     "# Tixa # --load-state=: expected a file name (see --help)\n",
     ""},
};
// Gives the names States/Cli.Run/load_missing and so on.
INSTANTIATE_TEST_SUITE_P(States, Cli, ::testing::ValuesIn(states), case_name);

// -h, --help and any -h... print one usage text and exit before the firmware
// is looked for.
TEST_F(Tixa, ShortHelpIsTheLongHelp) {
  // No setup lines are run, so there is neither firmware nor program in the directory. A tixa that
  // looked for either before printing the help would fail here.
  Result help = run({"--help"});
  EXPECT_EQ(help.status, 0) << reproduce({"--help"});
  EXPECT_EQ(help.err, "") << reproduce({"--help"});
  // rfind with position 0 can match only at the start of the text, so this tests the beginning
  // without searching the rest.
  EXPECT_EQ(help.out.rfind("usage: tixa [options] [file ...]\n", 0), 0u) << help.out << reproduce({"--help"});
  // A sample of the options, since the wording of the help is free to change.
  for (const char *opt : {"--version", "--bios=FILE", "-h"})
    EXPECT_NE(help.out.find(opt), std::string::npos) << "the help names " << opt << "\n"
                                                     << reproduce({"--help"});
  // "-help" stands for the options that merely begin with -h. The last set puts -h between a
  // program that does not exist and an unknown option: neither may be reported.
  for (const Strings &args : {Strings{"-h"}, Strings{"-help"}, Strings{"hello.exe", "-h", "--foo"}}) {
    Result r = run(args);
    EXPECT_EQ(r.status, 0) << reproduce(args);
    // Compared with the first run's output and not with a fixed text, so the help can be edited
    // without touching this test.
    EXPECT_EQ(r.out, help.out) << reproduce(args);
    EXPECT_EQ(r.err, "") << reproduce(args);
  }
}

// ---- the crash report ------------------------------------------------------------
// A program that ends by a fatal error keeps its message on standard output
// and its status; standard error has the report: the instruction, the
// registers, and with the program's ELF file its function, line and callers.

// "<crash.c:read>": the source line of tests/sdk/crash.c marked "marker: read",
// as a pattern of the file:line the report prints.
std::string expand_lines(std::string pattern) {
  // Goes on until no < is left, so the patterns cannot use that character for anything else.
  // "<PC>" has to be replaced before this call, or it would be taken for a file and marker.
  for (size_t at; (at = pattern.find('<')) != std::string::npos;) {
    // In "<crash.c:call outer>" the file is what stands before the first colon, crash.c, and the
    // marker the rest up to the bracket, "call outer".
    size_t colon = pattern.find(':', at), close = pattern.find('>', at);
    std::string file = pattern.substr(at + 1, colon - at - 1),
                marker = pattern.substr(colon + 1, close - colon - 1);
    // The line number is looked up in the source at each run, so lines can be added to the guest
    // programs without changing this table.
    std::istringstream source(read_all(fs::path(SDK_SOURCES) / file));
    // Lines count from 1, so a found of 0 means that the marker was not met.
    int line = 0, found = 0;
    // ++line stands first in the condition, so each line is counted whether it matches or not. If
    // a marker occurs twice, the later line wins.
    for (std::string text; std::getline(source, text);)
      if (++line && text.find("/* marker: " + marker + " */") != std::string::npos) found = line;
    EXPECT_NE(found, 0) << "no marker \"" << marker << "\" in " << file;
    // A bare dot in a pattern matches any character; crash.c becomes crash\.c.
    std::string escaped = std::regex_replace(file, std::regex("\\."), "\\.");
    // The leading part accepts whatever directory the debug information gives for the source. The
    // + 1 takes the closing bracket along.
    pattern.replace(at, close - at + 1, "[^\n]*/" + escaped + ":" + std::to_string(found));
  }
  return pattern;
}

// The report's lines up to the symbols: the instruction (its text after the
// word: insn), the registers, hi, lo, pc (the one of the first line) and COP0's.
std::string report_pattern(const std::string &header, const std::string &insn) {
  // The index is the register's number, so the order must be the machine's: r29 is sp and r31 ra.
  static const char *const names[32] = {"zero", "at", "v0", "v1", "a0", "a1", "a2", "a3", "t0", "t1", "t2",
                                        "t3",   "t4", "t5", "t6", "t7", "s0", "s1", "s2", "s3", "s4", "s5",
                                        "s6",   "s7", "t8", "t9", "k0", "k1", "gp", "sp", "fp", "ra"};
  // The header is plain text, so its parentheses are escaped: "(status 3)" becomes "\(status 3\)".
  // This also keeps the group numbers fixed: 1 is the pc, 2 the instruction word, and groups in
  // insn start at 3. A group added in front would break the callers' use of 3 and 4.
  std::string re = std::regex_replace(header, std::regex("[()]"), "\\$&") + "\n" +
                   "pc 0x([0-9a-f]{8}): ([0-9a-f]{8})  " + insn + "\n";
  // Builds eight rows of four registers. The names and columns must match exactly, but any value
  // is accepted.
  for (int i = 0; i < 32; i++) {
    char reg[32];
    // The padding is that of the report: register 2 gives "r2", two spaces, "v0", three spaces and
    // the value. The text takes 22 characters, which fits in reg with its end mark.
    snprintf(reg, sizeof reg, "  r%-2d %-4s [0-9a-f]{8}", i, names[i]);
    re += reg;
    // True for 3, 7 and so on up to 31, so the last row is closed as well.
    if (i % 4 == 3) re += "\n";
  }
  // \1 requires the pc among the registers to be the very one of the instruction line, not just
  // any number of eight digits.
  return re + "  hi [0-9a-f]{8}  lo [0-9a-f]{8}  pc \\1\n" +
         "  sr [0-9a-f]{8}  cause [0-9a-f]{8}  epc [0-9a-f]{8}  badvaddr [0-9a-f]{8}\n";
}

// The value of a register as the report prints it.
uint32_t reported(const std::string &err, const std::string &name) {
  // The register's number may be anything; the name alone decides. The blanks on both sides of it
  // keep one name from matching within another.
  std::smatch m;
  // Stands for a name that is not in the report. With a 16-bit offset added it cannot reach the
  // addresses in the table, so the check fails.
  if (!std::regex_search(err, m, std::regex(" r[0-9]+ +" + name + " +([0-9a-f]{8})"))) return 0xdeadbeef;
  return static_cast<uint32_t>(std::stoul(m[1], nullptr, 16));
}

// Like Case, filled in by position. It differs in that standard error is matched as a pattern
// built from three parts, since addresses and registers change whenever the guest programs are
// built anew.
struct CrashCase {
  const char *name;
  // Setup lines and arguments mean the same as in Case and go through the same make and run.
  Strings setup, args;
  // Tells the kinds of error apart: 3 an unmapped read, 4 BREAK, 5 a GTE error, 6 a GPU error, 0 a
  // program that went on to its end.
  int status;
  std::string out;  // standard output, exactly
  // The report's first line, the instruction's pattern, and what follows
  // the registers (a pattern, with "<file:marker>" lines and "<PC>" for
  // the pc); no header: standard error is empty.
  std::string header, insn, tail;
  // For an unmapped read: its address, which the load's base register plus
  // its offset (the instruction's groups 3 and 4) must give.
  uint32_t address = 0;
  // Needed where the output itself holds an address that depends on the build; dots in such a text
  // must be escaped.
  bool out_is_pattern = false;  // out is a pattern
};

std::ostream &operator<<(std::ostream &os, const CrashCase &c) { return os << c.name; }

// A class of its own because a parameterised fixture has one parameter type, and these rows are
// not of type Case.
class Crash : public Tixa, public ::testing::WithParamInterface<CrashCase> {};

// Checks status and output first, then the whole of standard error against one pattern, and at
// last whether the printed registers agree with the address that was read.
TEST_P(Crash, Report) {
  const CrashCase &c = GetParam();
  for (const std::string &line : c.setup) {
    SCOPED_TRACE("setting up: " + line);
    make(line);
    if (HasFatalFailure()) return;
  }
  Result got = run(c.args);
  const std::string how = reproduce(c.args);
  EXPECT_EQ(got.how, "") << how;
  EXPECT_EQ(got.status, c.status) << "exit status\n" << how;
  // regex_match must cover the entire output, so a pattern is as strict about extra lines as the
  // plain comparison.
  if (c.out_is_pattern)
    EXPECT_TRUE(std::regex_match(got.out, std::regex(c.out))) << "standard output:\n" << got.out << how;
  else
    EXPECT_EQ(got.out, c.out) << "standard output\n" << how;
  // Without a crash there must be no report at all, and nothing is left to match.
  if (c.header.empty()) {
    EXPECT_EQ(got.err, "") << "no report\n" << how;
    return;
  }
  std::string tail = c.tail;
  // Makes each "<PC>" a reference to group 1, so frame #0 must show the pc of the instruction
  // line. It has to happen before expand_lines, which treats every < as the start of a source
  // mark.
  for (size_t at; (at = tail.find("<PC>")) != std::string::npos;) tail.replace(at, 4, "\\1");
  // report_pattern comes first, which makes its pc group number 1 in the joined pattern.
  std::string pattern = report_pattern(c.header, c.insn) + expand_lines(tail);
  std::smatch m;
  // Fatal, because the code below reads groups from m, which are empty without a match.
  ASSERT_TRUE(std::regex_match(got.err, m, std::regex(pattern))) << "standard error:\n"
                                                                 << got.err << "\nexpected the pattern:\n"
                                                                 << pattern << "\n"
                                                                 << how;
  // Zero marks the rows without an unmapped read; their instruction patterns have no groups 3 and
  // 4.
  if (c.address) {
    // The processor extends the 16-bit offset with its sign, and so does the cast through int16_t:
    // fffc is -4, and a base of 70000004 then gives 70000000. Without it the sum would be 7000fffc
    // + 4, far off the address.
    uint32_t offset = static_cast<uint32_t>(static_cast<int16_t>(std::stoul(m[3], nullptr, 16)));
    // The sum wraps at 32 bits as the machine's does. It shows that the registers in the report
    // are those at the moment of the load.
    EXPECT_EQ(reported(got.err, m[4]) + offset, c.address) << "the load's base register\n" << how;
  }
}

// The counterpart of case_name for rows of this type, under the same rules for names.
std::string crash_name(const ::testing::TestParamInfo<CrashCase> &info) { return info.param.name; }

// Must stand before the texts and rows that are built from it, which are initialised in the order
// written.
const std::string LOADED = "# Tixa # Loading exec ";
// BAD_READ is compared as plain text, while LOAD and READ_BACKTRACE are patterns with escapes.
// LOAD's two groups, the offset and the base register, are the ones that the address check reads.
// The frame of _start is optional in the backtrace, so a report that stops at main passes too.
const std::string
    BAD_READ = BIOS_OK + LOADED + "crash.exe ... OK\n70000000 Error in reading memory!\n",
    READ_HEADER = "# Tixa # Crash report: the program ended by a read from an unmapped address (status 3)",
    LOAD = "LW +\\w+,([0-9a-f]{4})\\((\\w+)\\)",
    READ_BACKTRACE =
        "  #0 0x<PC> in crash_here(\\+0x[0-9a-f]+)? at <crash.c:read>\n"
        "  #1 0x[0-9a-f]{8} in outer\\+0x[0-9a-f]+ at <crash.c:call crash_here>\n"
        "  #2 0x[0-9a-f]{8} in main\\+0x[0-9a-f]+ at <crash.c:call outer>\n"
        "(  #3 0x[0-9a-f]{8} in _start[^\n]*\n)?",
    NO_SYMBOLS = "; no program symbols in this report\n";
// Some rows pick from this list by index, so the order counts: 0 is the firmware, 1 the program, 2
// its ELF file. Leaving out 2 gives a run without symbols beside the program.
const Strings CRASH = {"bios", "sdk crash.exe", "sdk crash.elf"};

// Header and output are plain text, insn and tail patterns, so only the latter escape their dots.
// Rows about symbols repeat one crash and vary the ELF file; a file that cannot be used changes
// only the tail, not the status or registers. In read_in_firmware the boot itself fails, so the
// output has no "Loading exec" line.
const CrashCase crashes[] = {
    // crash.elf beside crash.exe: crash_here's line, called from outer, from main
    {"read",
     CRASH,
     {"crash.exe"},
     3,
     BAD_READ,
     READ_HEADER,
     LOAD,
     "backtrace \\(from crash\\.elf\\):\n" + READ_BACKTRACE,
     0x70000000},
    // --symbols names the file whatever the program's name
    {"read_symbols_option",
     {"bios", "sdk crash.exe game.exe", "sdk crash.elf debug.elf"},
     {"--symbols=debug.elf", "game.exe"},
     3,
     BIOS_OK + LOADED + "game.exe ... OK\n70000000 Error in reading memory!\n",
     READ_HEADER,
     LOAD,
     "backtrace \\(from debug\\.elf\\):\n" + READ_BACKTRACE,
     0x70000000},
    // no ELF file: the same report without the symbols, and no word of them
    {"read_no_elf", {"bios", "sdk crash.exe"}, {"crash.exe"}, 3, BAD_READ, READ_HEADER, LOAD, "", 0x70000000},
    // a named file that cannot be used is said, and left out
    {"read_symbols_garbage",
     {CRASH[0], CRASH[1], CRASH[2], "text junk.elf not an ELF file at all"},
     {"--symbols=junk.elf", "crash.exe"},
     3,
     BAD_READ,
     READ_HEADER,
     LOAD,
     "tixa: symbols: junk\\.elf: not an ELF file" + NO_SYMBOLS,
     0x70000000},
    {"read_symbols_missing",
     CRASH,
     {"--symbols=none.elf", "crash.exe"},
     3,
     BAD_READ,
     READ_HEADER,
     LOAD,
     "tixa: symbols: none\\.elf: cannot be opened \\(No such file or directory\\)" + NO_SYMBOLS,
     0x70000000},
    // another program's file names nothing of this one
    {"read_symbols_of_another_program",
     {CRASH[0], CRASH[1], "sdk crash_break.elf"},
     {"--symbols=crash_break.elf", "crash.exe"},
     3,
     BAD_READ,
     READ_HEADER,
     LOAD,
     "tixa: symbols: crash_break\\.elf: not the program in memory \\(its code at 0x<PC> differs\\)" +
         NO_SYMBOLS,
     0x70000000},
    // BREAK in a function that keeps its return address in ra
    {"break",
     {"bios", "sdk crash_break.exe", "sdk crash_break.elf"},
     {"crash_break.exe"},
     4,
     BIOS_OK + LOADED + "crash_break.exe ... OK\nBreak occured...Bye!\n",
     "# Tixa # Crash report: the program ended by BREAK (status 4)",
     "BREAK 5",
     "backtrace \\(from crash_break\\.elf\\):\n"
     "  #0 0x<PC> in break_here\\+0x[0-9a-f]+ at <crash_break.c:break>\n"
     "  #1 0x[0-9a-f]{8} in main\\+0x[0-9a-f]+ at <crash_break.c:call break_here>\n"
     "(  #2 0x[0-9a-f]{8} in _start[^\n]*\n)?"},
    // the runtime's BREAK 7 of a 64-bit division by zero, in the C library's
    // own code, two frames below the program's
    {"break_in_runtime",
     {"bios", "sdk divzero.exe", "sdk divzero.elf"},
     {"divzero.exe"},
     4,
     BIOS_OK + LOADED + "divzero.exe ... OK\n64-bit division by zero:\ncacaBreak occured...Bye!\n",
     "# Tixa # Crash report: the program ended by BREAK (status 4)",
     "BREAK 7",
     "backtrace \\(from divzero\\.elf\\):\n"
     "  #0 0x<PC> in __udivdi3\\+0x[0-9a-f]+ at [^\n]*libgcc2\\.c:[0-9]+\n"
     "  #1 0x[0-9a-f]{8} in divide\\+0x[0-9a-f]+ at <divzero.c:divide>\n"
     "  #2 0x[0-9a-f]{8} in main\\+0x[0-9a-f]+ at <divzero.c:call divide>\n"
     "(  #3 0x[0-9a-f]{8} in _start[^\n]*\n)?"},
    // a GTE error, at the COP2 instruction
    {"gte",
     {"bios", "sdk crash_gte.exe", "sdk crash_gte.elf"},
     {"crash_gte.exe"},
     5,
     BIOS_OK + LOADED + "crash_gte.exe ... OK\nmx MVMVA argument invalid!\n",
     "# Tixa # Crash report: the program ended by a GTE error (status 5)",
     "COP2  460012",
     "backtrace \\(from crash_gte\\.elf\\):\n"
     "  #0 0x<PC> in gte_here\\+0x[0-9a-f]+ at <crash_gte.c:mvmva>\n"
     "  #1 0x[0-9a-f]{8} in main\\+0x[0-9a-f]+ at <crash_gte.c:call gte_here>\n"
     "(  #2 0x[0-9a-f]{8} in _start[^\n]*\n)?"},
    // a GPU error, at the store to GP0 that sent the command
    {"gpu",
     {"bios", "sdk crash_gpu.exe", "sdk crash_gpu.elf"},
     {"crash_gpu.exe"},
     6,
     BIOS_OK + LOADED + "crash_gpu.exe ... OK\n---03000000---GPU primitive 03 not implemented\n",
     "# Tixa # Crash report: the program ended by a GPU error (status 6)",
     "SW    \\w+,1810\\(\\w+\\)",
     "backtrace \\(from crash_gpu\\.elf\\):\n"
     "  #0 0x<PC> in gpu_here\\+0x[0-9a-f]+ at <crash_gpu.c:store>\n"
     "  #1 0x[0-9a-f]{8} in main\\+0x[0-9a-f]+ at <crash_gpu.c:call gpu_here>\n"
     "(  #2 0x[0-9a-f]{8} in _start[^\n]*\n)?"},
    // code the program placed in its data: the file has nothing to say of it
    {"break_in_data",
     {"bios", "sdk crash_data.exe", "sdk crash_data.elf"},
     {"crash_data.exe"},
     4,
     BIOS_OK + LOADED + "crash_data.exe ... OK\nBreak occured...Bye!\n",
     "# Tixa # Crash report: the program ended by BREAK (status 4)",
     "BREAK 0",
     "backtrace \\(from crash_data\\.elf\\):\n  #0 0x<PC>: not code of crash_data\\.elf\n"},
    // the firmware's own code, in ROM, during the boot run: no program file describes it
    {"read_in_firmware",
     {"copy bios boot_stuck3.bin", "hello.exe"},
     {"hello.exe"},
     3,
     BIOS_OK + "12340010 Error in reading memory!\n",
     READ_HEADER,
     LOAD,
     "pc is in the firmware's code: no program symbols\n",
     0x12340010},
    // an undefined instruction is said and the program goes on: no crash
    {"invalid_goes_on",
     {"bios", "sdk crash_invalid.exe", "sdk crash_invalid.elf"},
     {"crash_invalid.exe"},
     0,
     "# Tixa # Loading Bios in memory\\.\\.\\.OK\n# Tixa # Loading exec crash_invalid\\.exe \\.\\.\\. OK\n"
     "19: Invalid normal opcode at: 0x8001[0-9a-f]{4}\nwent on\nExit System Call received\\.\\.\\.Bye!\n",
     "",
     "",
     "",
     0,
     true},
};
// Gives names such as Crashes/Crash.Report/gpu, which the printed ctest command uses.
INSTANTIATE_TEST_SUITE_P(Crashes, Crash, ::testing::ValuesIn(crashes), crash_name);

}  // namespace
