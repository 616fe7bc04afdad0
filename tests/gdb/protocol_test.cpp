// The GDB stub's protocol through its socket: the real tixa runs target.c
// with --gdb=0, and each row of a table sends one packet (or raw bytes) and
// expects one reply. Addresses come from the program's symbols.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <regex.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

// From the build (tests/gdb/CMakeLists.txt).
const std::string TIXA = TIXA_BINARY, FIRMWARE = OUR_FIRMWARE, EXE = TARGET_EXE, ELF = TARGET_ELF,
                  FAULTS = FAULTS_EXE, FAULTS_SYMBOLS = FAULTS_ELF, NM = CONSOLE_NM;

// A reply that does not come in this long fails the test instead of hanging it.
constexpr int REPLY_LIMIT_SECONDS = 60;

std::string read_all(const fs::path &p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

// Whether all of text matches the POSIX extended regular expression re.
bool full_match(const std::string &text, const std::string &re) {
  regex_t r;
  if (regcomp(&r, ("^(" + re + ")$").c_str(), REG_EXTENDED | REG_NOSUB)) return false;
  bool ok = regexec(&r, text.c_str(), 0, nullptr, 0) == 0;
  regfree(&r);
  return ok;
}

struct Symbol {
  uint32_t addr, size;
};

// A program's symbols, from nm -S.
std::map<std::string, Symbol> symbols(const std::string &elf) {
  std::map<std::string, Symbol> out;
  FILE *p = popen((NM + " -S " + elf).c_str(), "r");
  char line[512];
  while (p && fgets(line, sizeof line, p)) {
    // "ADDR SIZE TYPE NAME", or "ADDR TYPE NAME" for a label (whose type
    // letter may be a hex digit: B, D)
    std::istringstream fields(line);
    std::vector<std::string> f{std::istream_iterator<std::string>(fields), {}};
    if (f.size() == 4 || f.size() == 3)
      out[f.back()] = {static_cast<uint32_t>(std::stoull(f[0], nullptr, 16)),
                       f.size() == 4 ? static_cast<uint32_t>(std::stoul(f[1], nullptr, 16)) : 0};
  }
  if (p) pclose(p);
  return out;
}

std::string hex8(uint32_t v) {
  char b[9];
  snprintf(b, sizeof b, "%08x", v);
  return b;
}

// A word as the target stores it, in a register or memory reply.
std::string le(uint32_t v) {
  char b[9];
  snprintf(b, sizeof b, "%02x%02x%02x%02x", v & 0xff, (v >> 8) & 0xff, (v >> 16) & 0xff, v >> 24);
  return b;
}

std::string framed(const std::string &payload) {
  unsigned sum = 0;
  for (unsigned char c : payload) sum += c;
  char cs[3];
  snprintf(cs, sizeof cs, "%02x", sum & 0xff);
  return "$" + payload + "#" + cs;
}

// One run of tixa --gdb=0 on a program (target.c unless told) and the connection to it.
class Stub {
 public:
  // With connect false, the run is left waiting for its debugger.
  explicit Stub(const std::string &name, bool connect_to = true, const std::string &exe = EXE)
      : dir_(fs::path(::testing::TempDir()) / ("gdb_protocol_" + name)) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    pid_ = fork();
    if (pid_ == 0) {
      freopen((dir_ / "out").c_str(), "w", stdout);
      freopen((dir_ / "err").c_str(), "w", stderr);
      execl(TIXA.c_str(), TIXA.c_str(), ("--bios=" + FIRMWARE).c_str(), "--gdb=0", "--frames=20000",
            exe.c_str(), static_cast<char *>(nullptr));
      _exit(127);
    }
    int port = 0;
    const std::string said = "tixa: waiting for the debugger on 127.0.0.1:";
    for (int tries = 0; tries < REPLY_LIMIT_SECONDS * 10 && !port && running(); tries++) {
      std::string err = read_all(dir_ / "err");
      size_t at = err.find(said);
      if (at != std::string::npos)
        port = atoi(err.c_str() + at + said.size());
      else
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    port_ = port;
    if (!port || !connect_to) return;
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    timeval limit = {REPLY_LIMIT_SECONDS, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr *>(&a), sizeof a)) {
      close(fd_);
      fd_ = -1;
    }
  }
  ~Stub() {
    if (fd_ >= 0) close(fd_);
    if (pid_ > 0 && status_ < 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool connected() const { return fd_ >= 0; }
  int port() const { return port_; }
  void signal(int sig) { kill(pid_, sig); }
  int fd() const { return fd_; }
  void hang_up() {
    close(fd_);
    fd_ = -1;
  }
  std::string out() const { return read_all(dir_ / "out"); }
  std::string err() const { return read_all(dir_ / "err"); }

  void send_raw(const std::string &bytes) {
    ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
  }

  // Bytes until the end of a packet ("#xx") or, for a lone '-', that byte.
  std::string reply_raw() {
    std::string got;
    char c;
    while (recv(fd_, &c, 1, 0) == 1) {
      got += c;
      if (got == "-") return got;
      size_t hash = got.rfind('#');
      if (hash != std::string::npos && got.find('$') < hash && got.size() == hash + 3) return got;
    }
    return got + "<no more>";
  }

  // Sends payload as a packet and returns the reply's payload, after the
  // acknowledgement and a check of the reply's framing.
  std::string packet(const std::string &payload) {
    send_raw(framed(payload));
    return unframe(reply_raw());
  }

  static std::string unframe(const std::string &raw) {
    if (raw.size() < 5 || raw[0] != '+' || raw[1] != '$') return "<bad framing: " + raw + ">";
    std::string payload = raw.substr(2, raw.size() - 5);
    return framed(payload) == raw.substr(1) ? payload : "<bad checksum: " + raw + ">";
  }

  // The exit status once tixa ends (it must end on its own).
  int wait() {
    if (status_ < 0) {
      int s;
      waitpid(pid_, &s, 0);
      status_ = WIFEXITED(s) ? WEXITSTATUS(s) : 128 + WTERMSIG(s);
    }
    return status_;
  }

 private:
  bool running() { return waitpid(pid_, nullptr, WNOHANG) == 0; }

  fs::path dir_;
  pid_t pid_ = -1;
  int fd_ = -1, port_ = 0;
  int status_ = -1;
};

struct Row {
  const char *send;   // a packet's payload, with {name} and {name+N} replaced by a symbol's address in hex
  const char *reply;  // a regular expression for the reply's payload, replaced the same way (little-endian
                      // for {le:name})
};

class Protocol : public ::testing::Test {
 protected:
  void SetUp() override {
    syms_ = symbols(ELF);
    for (const char *s : {"_start", "scale", "hold", "main", "frame_passed", "origin"})
      ASSERT_TRUE(syms_.count(s)) << s << " not found by " << NM << " -S " << ELF;
  }

  // {name}, {name+N} (hex N): the address in hex; {le:name}, {le:name+N}: as a
  // little-endian word; {le:phys:name}: its RAM offset so. Other braces ({296}
  // in a pattern) stay.
  std::string expand(const std::string &text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
      size_t close = text.find('}', i);
      if (text[i] != '{' || close == std::string::npos) {
        out += text[i++];
        continue;
      }
      std::string ref = text.substr(i + 1, close - i - 1);
      bool little = !ref.compare(0, 3, "le:"), physical = !ref.compare(0, 8, "le:phys:");
      if (little) ref.erase(0, physical ? 8 : 3);
      size_t plus = ref.find('+');
      std::string name = ref.substr(0, plus);
      if (!syms_.count(name)) {
        out += text[i++];
        continue;
      }
      uint32_t a = syms_.at(name).addr +
                   (plus == std::string::npos ? 0 : std::stoul(ref.substr(plus + 1), nullptr, 16));
      if (physical) a &= 0x1fffff;  // as a DMA engine writes an address
      out += little ? le(a) : hex8(a);
      i = close + 1;
    }
    return out;
  }

  void run_rows(Stub &stub, std::initializer_list<Row> rows) {
    for (const Row &r : rows) {
      std::string sent = expand(r.send), want = expand(r.reply);
      std::string got = stub.packet(sent);
      EXPECT_TRUE(full_match(got, want)) << "sent " << sent << "\nexpected " << want << "\ngot " << got;
    }
  }

  std::map<std::string, Symbol> syms_;
};

// Registers, memory, the target description, breakpoints and steps, in a
// row of packets on one stopped machine.
TEST_F(Protocol, Packets) {
  Stub stub("packets");
  ASSERT_TRUE(stub.connected()) << stub.err();
  run_rows(
      stub,
      {
          {"?", "S05"},
          {"qSupported:multiprocess+;swbreak+;xmlRegisters=i386", "PacketSize=1000;qXfer:features:read\\+"},
          // stopped at the program's first instruction
          {"p25", "{le:_start}"},
          {"g", "[0-9a-f]{296}{le:_start}[0-9a-f]{272}"},
          {"p47", "00000000"},  // fir
          {"p48", "E01"},       // past the last register
          {"P8=78563412", "OK"},
          {"p8", "78563412"},
          {"P0=01000000", "OK"},
          {"p0", "00000000"},  // r0 stays 0
          {"P26=0000803f", "OK"},
          {"p26", "00000000"},  // the FPU's registers read as 0
          {"P22=04000000", "OK"},
          {"p22", "04000000"},  // hi
          // memory, through the map
          {"m{hold},4", "00000000"},
          {"M{hold},4:01020304", "OK"},
          {"m{hold},4", "01020304"},
          {"m{hold+1},2", "0203"},
          {"M{hold},4:00000000", "OK"},
          {"m80000000,800", "[0-9a-f]{4096}"},
          {"mbfc00000,4", "[0-9a-f]{8}"},  // the firmware image
          {"M1f800000,2:abcd", "OK"},      // the scratchpad
          {"m1f800000,2", "abcd"},
          {"X1f800000,0:", "OK"},
          {"X1f800004,3:}\x03}\x04}]", "OK"},  // '#', '$', '}' escaped
          {"m1f800004,3", "23247d"},
          // the target description
          {"qXfer:features:read:target.xml:0,fff",
           "l<\\?xml.*<architecture>mips:3000</architecture>.*"
           "<feature name=\"org.gnu.gdb.mips.cpu\">\n<reg name=\"r0\" bitsize=\"32\" regnum=\"0\"/>.*"
           "<reg name=\"pc\" bitsize=\"32\" regnum=\"37\".*"
           "<feature name=\"org.gnu.gdb.mips.cp0\">\n<reg name=\"status\" bitsize=\"32\" regnum=\"32\"/>.*"
           "<feature name=\"org.gnu.gdb.mips.fpu\">.*<reg name=\"fir\" bitsize=\"32\" regnum=\"71\".*"
           "</target>\n"},
          {"qXfer:features:read:target.xml:1,10", "m\\?xml version=\"1\\."},
          {"qXfer:features:read:other.xml:0,10", "E00"},
          {"vCont?", "vCont;c;C;s;S"},
          {"Hg0", "OK"},
          // a breakpoint, a continue to it, a step after it
          {"Z0,{scale},4", "OK"},
          {"vCont;c:1", "S05"},
          {"p25", "{le:scale}"},
          {"z0,{scale},4", "OK"},
          {"s", "S05"},
          {"p25", "{le:scale+4}"},
          {"Z0,{main},4", "OK"},
          {"c{_start}", "S05"},  // continue from an address given
          {"p25", "{le:main}"},
          {"z0,{main},4", "OK"},
      });
}

// Input the stub turns away: each gets its error or empty reply, and
// afterwards the registers and memory are what they were.
TEST_F(Protocol, BadInputLeavesTheMachine) {
  Stub stub("bad");
  ASSERT_TRUE(stub.connected()) << stub.err();
  std::string registers = stub.packet("g"), memory = stub.packet("m80010000,800");
  run_rows(stub, {
                     {"m10000000,4", "E01"},  // nothing mapped
                     {"m1fff0000,4", "E01"},
                     {"mffffffff,2", "E01"},    // past the end of the address space
                     {"m80000000,801", "E01"},  // longer than a reply holds
                     {"m123456789,4", "E01"},   // more than 32 bits
                     {"m8000000x,4", "E01"},
                     {"m80000000", "E01"},
                     {"m,4", "E01"},
                     {"M1f801070,4:ffffffff", "E01"},  // a hardware register
                     {"M80010000,4:0000", "E01"},      // fewer bytes than said
                     {"M80010000,2:00zz", "E01"},
                     {"M10000000,1:00", "E01"},
                     {"M1f8003ff,2:0000", "E01"},  // half in the scratchpad, half in the registers
                     {"X80010000,2:a", "E01"},
                     {"G00", "E01"},  // too short
                     {"P25=0000", "E01"},
                     {"P48=00000000", "E01"},
                     {"Pzz=00000000", "E01"},
                     {"p", "E01"},
                     {"Z0,80010000", "E01"},
                     {"Z0,80010000,zz", "E01"},
                     {"Z2,{hold},0", "E01"},     // a watchpoint of no bytes
                     {"Z2,ffffffff,2", "E01"},   // past the end of the address space
                     {"Z2,{hold},1001", "E01"},  // longer than the stub keeps: GDB steps itself
                     {"Z5,{hold},4", ""},
                     {"vMustReplyEmpty", ""},
                     {"qNoSuchQuery", ""},
                     {"!", ""},
                     {"vCont;x", "E01"},
                     {"C", "E01"},
                     {"S05;zz", "E01"},
                 });
  // framing: a bad checksum is refused with '-', bytes outside a packet are
  // skipped, an overlong packet gets an error, a '-' has the last reply again
  stub.send_raw("$g#00");
  EXPECT_EQ(stub.reply_raw(), "-");
  stub.send_raw("xyz+" + framed("?"));
  EXPECT_EQ(stub.reply_raw(), "+" + framed("S05"));
  stub.send_raw(framed("m" + std::string(5000, '0')));
  EXPECT_EQ(stub.reply_raw(), "+" + framed("E01"));
  stub.send_raw("-");
  EXPECT_EQ(stub.reply_raw().substr(0, 1), "$");  // the error again, without a new acknowledgement
  EXPECT_EQ(stub.packet("g"), registers);
  EXPECT_EQ(stub.packet("m80010000,800"), memory);
}

// A running program stops at the debugger's 0x03 inside its loop; detached,
// it runs to its end and exits normally.
TEST_F(Protocol, InterruptAndDetach) {
  Stub stub("interrupt");
  ASSERT_TRUE(stub.connected()) << stub.err();
  run_rows(stub,
           {{"Z0,{main},4", "OK"}, {"c", "S05"}, {"z0,{main},4", "OK"}});  // past the start-up's clearing
  EXPECT_EQ(stub.packet(expand("M{hold},4:01000000")), "OK");
  stub.send_raw(framed("c"));
  char ack = 0;
  EXPECT_EQ(recv(stub.fd(), &ack, 1, 0), 1);
  EXPECT_EQ(ack, '+');
  stub.send_raw("\x03");
  EXPECT_EQ(Stub::unframe("+" + stub.reply_raw()), "S02");
  std::string pc = stub.packet("p25");
  ASSERT_EQ(pc.size(), 8u) << pc;
  uint32_t at = 0;
  for (int k = 3; k >= 0; k--)
    at = at << 8 | static_cast<uint32_t>(std::stoul(pc.substr(2 * k, 2), nullptr, 16));
  const Symbol &main_fn = syms_.at("main");
  EXPECT_TRUE(at >= main_fn.addr && at < main_fn.addr + main_fn.size) << "pc " << hex8(at) << " outside main";
  EXPECT_EQ(stub.packet(expand("M{hold},4:00000000")), "OK");
  EXPECT_EQ(stub.packet("D"), "OK");
  EXPECT_EQ(stub.wait(), 0) << stub.err();
  EXPECT_NE(stub.out().find("event 1\norigin 3 5\nExit System Call received...Bye!\n"), std::string::npos)
      << stub.out();
  EXPECT_NE(stub.err().find("tixa: the debugger has detached; the program runs on"), std::string::npos)
      << stub.err();
}

// k ends the run before the program's first instruction; a debugger that
// goes without a word lets the program run to its end.
TEST_F(Protocol, KillAndHangUp) {
  {
    Stub stub("kill");
    ASSERT_TRUE(stub.connected()) << stub.err();
    stub.send_raw(framed("k"));
    EXPECT_EQ(stub.wait(), 0);
    EXPECT_EQ(stub.out().find("scale"), std::string::npos) << stub.out();
    EXPECT_NE(stub.err().find("tixa: killed by the debugger"), std::string::npos) << stub.err();
  }
  {
    Stub stub("hang_up");
    ASSERT_TRUE(stub.connected()) << stub.err();
    EXPECT_EQ(stub.packet("?"), "S05");
    stub.hang_up();
    EXPECT_EQ(stub.wait(), 0) << stub.err();
    EXPECT_NE(stub.out().find("origin 3 5\n"), std::string::npos) << stub.out();
    EXPECT_NE(stub.err().find("tixa: the debugger has gone; the program runs on"), std::string::npos)
        << stub.err();
  }
}

// The run's end reaches a debugger still attached: a normal end as the exit
// status (W00), a fatal error as its signal once the debugger passes it on,
// here SIGSEGV (X0b) for a read through the global struct's name, turned to
// an unmapped address: first a stop (S0b), then the end.
TEST_F(Protocol, TheEndIsReported) {
  {
    Stub stub("exit");
    ASSERT_TRUE(stub.connected()) << stub.err();
    EXPECT_EQ(stub.packet("c"), "W00");
    EXPECT_EQ(stub.wait(), 0) << stub.err();
    EXPECT_NE(stub.out().find("origin 3 5\nExit System Call received...Bye!\n"), std::string::npos)
        << stub.out();
  }
  {
    Stub stub("segv");
    ASSERT_TRUE(stub.connected()) << stub.err();
    EXPECT_EQ(stub.packet(expand("M{origin+8},4:00000070")), "OK");  // name = 0x70000000
    EXPECT_EQ(stub.packet("c"), "S0b");
    EXPECT_EQ(stub.packet("C0b"), "X0b");
    EXPECT_EQ(stub.wait(), 3) << stub.err();
    EXPECT_NE(stub.out().find("70000000 Error in reading byte memory!\n"), std::string::npos) << stub.out();
  }
}

// A program's faults while a debugger is attached (faults.c, its mode set
// at main): each stops the machine before the faulting instruction, with the
// fault's signal and the registers as they were; a resume that passes the
// signal on ends the run as without a debugger, one without it runs the
// instruction again (an unmapped read mended by the debugger goes on), skips
// a BREAK, and runs an invalid instruction as the machine does.
struct FaultCase {
  const char *name;
  int mode;
  std::vector<Row> rows;  // from main, with the mode set
  int status;             // tixa's exit status
  const char *out;        // in its standard output
  const char *not_out;    // not in it ("" for nothing)
};

const FaultCase FAULT_CASES[] = {
    {"bad_read_passed_on",
     1,
     {{"c", "S0b"},
      {"p25", "{le:at_bad_read}"},
      {"p2", "34120000"},  // the load did not happen
      {"c", "S0b"},        // again, as it faults again
      {"p25", "{le:at_bad_read}"},
      {"C0b", "X0b"}},
     3,
     "70000000 Error in reading memory!\n",
     "result"},
    {"bad_read_stepped_into",
     1,
     {{"Z0,{at_bad_read},4", "OK"},
      {"c", "S05"},
      {"s", "S0b"},
      {"p25", "{le:at_bad_read}"},
      {"vCont;C0b:1", "X0b"}},
     3,
     "70000000 Error in reading memory!\n",
     "result"},
    {"bad_read_mended",
     1,
     {{"c", "S0b"}, {"P4={le:value}", "OK"}, {"c", "W00"}},
     0,
     "mode 1 result 5\n",
     "Error in reading"},
    {"bad_read_in_a_delay_slot",
     2,  // the return still follows the mended load
     {{"c", "S0b"}, {"p25", "{le:at_delay_read}"}, {"P4={le:value}", "OK"}, {"c", "W00"}},
     0,
     "mode 2 result 5\n",
     "Error in reading"},
    {"break_skipped",
     3,
     {{"c", "S05"}, {"p25", "{le:at_break}"}, {"c", "W00"}},
     0,
     "mode 3 result 7\n",
     "Break"},
    {"break_stepped_over",
     3,
     {{"c", "S05"}, {"s", "S05"}, {"p25", "{le:at_break+4}"}, {"p2", "07000000"}, {"c", "W00"}},
     0,
     "mode 3 result 7\n",
     "Break"},
    {"break_passed_on", 3, {{"c", "S05"}, {"C05", "X05"}}, 4, "Break occured...Bye!\n", "result"},
    {"invalid_instruction",
     4,
     {{"c", "S04"}, {"p25", "{le:run_slot}"}, {"C04", "W00"}},
     0,
     "19: Invalid normal opcode at: 0x",
     ""},
    {"gte_command",
     5,
     {{"c", "S04"}, {"p25", "{le:run_slot}"}, {"c", "S04"}, {"C04", "X04"}},
     5,
     "3f unknown GTE command at",
     "result"},
    {"gpu_command",
     6,
     {{"c", "S04"}, {"p25", "{le:at_gpu}"}, {"p2", "34120000"}, {"C04", "X04"}},
     6,
     "GPU primitive 10 not implemented\n",
     "result"},
    // the ordering-table clear's write, then the read in C
    {"dma_write_watched",
     7,
     {{"Z2,{ot+4},4", "OK"},
      {"c", "T05watch:{ot+4};"},
      {"m{ot+4},4", "{le:phys:ot}"},
      {"z2,{ot+4},4", "OK"},
      {"c", "S0b"},
      {"C0b", "X0b"}},
     3,
     "70000000 Error in reading memory!\n",
     "result"},
};

void PrintTo(const FaultCase &c, std::ostream *os) { *os << c.name; }

class Faults : public Protocol, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(Faults, StopBeforeTheInstruction) {
  const FaultCase &c = GetParam();
  syms_ = symbols(FAULTS_SYMBOLS);
  for (const char *s :
       {"mode", "value", "ot", "at_bad_read", "at_delay_read", "at_break", "at_gpu", "run_slot"})
    ASSERT_TRUE(syms_.count(s)) << s << " not found by " << NM << " -S " << FAULTS_SYMBOLS;
  Stub stub(c.name, true, FAULTS);
  ASSERT_TRUE(stub.connected()) << stub.err();
  char mode[32];
  snprintf(mode, sizeof mode, "M{mode},4:%02x000000", c.mode);
  std::vector<Row> rows = {{"Z0,{main},4", "OK"}, {"c", "S05"}, {"z0,{main},4", "OK"}, {mode, "OK"}};
  rows.insert(rows.end(), c.rows.begin(), c.rows.end());
  for (const Row &r : rows) {
    std::string sent = expand(r.send), want = expand(r.reply);
    std::string got = stub.packet(sent);
    ASSERT_TRUE(full_match(got, want)) << "sent " << sent << "\nexpected " << want << "\ngot " << got;
  }
  EXPECT_EQ(stub.wait(), c.status) << stub.err();
  std::string out = stub.out();
  EXPECT_NE(out.find(c.out), std::string::npos) << out;
  if (*c.not_out) {
    EXPECT_EQ(out.find(c.not_out), std::string::npos) << out;
  }
  bool fatal = c.status != 0;
  EXPECT_EQ(stub.err().find("# Tixa # Crash report") != std::string::npos, fatal) << stub.err();
}

INSTANTIATE_TEST_SUITE_P(Gdb, Faults, ::testing::ValuesIn(FAULT_CASES),
                         [](const ::testing::TestParamInfo<FaultCase> &i) {
                           return std::string(i.param.name);
                         });

// A write watch sees writes that no instruction makes: the frame's end
// adding 1 to the vblank counter's word stops the machine after it, and
// the program, which waits for that, is then past the frame.
TEST_F(Protocol, FrameEndWriteIsWatched) {
  Stub stub("frame_counter");
  ASSERT_TRUE(stub.connected()) << stub.err();
  run_rows(stub, {
                     {"m80079d9c,4", "00000000"},
                     {"Z2,80079d9c,4", "OK"},
                     {"c", "T05watch:80079d9c;"},
                     {"m80079d9c,4", "01000000"},
                     {"z2,80079d9c,4", "OK"},
                     {"c", "W00"},
                 });
  EXPECT_EQ(stub.wait(), 0) << stub.err();
}

// SIGINT and SIGTERM end a run that waits for its debugger or for the
// debugger's next packet, as they end any other.
TEST_F(Protocol, SignalsWhileWaiting) {
  for (bool attached : {false, true})
    for (int sig : {SIGINT, SIGTERM}) {
      SCOPED_TRACE(std::string(attached ? "attached, " : "waiting, ") + strsignal(sig));
      Stub stub("signal", attached);
      ASSERT_NE(stub.port(), 0) << stub.err();
      if (attached) {
        EXPECT_EQ(stub.packet("?"), "S05");
      }
      stub.signal(sig);
      EXPECT_EQ(stub.wait(), 0) << stub.err();
      EXPECT_EQ(stub.out().find("scale"), std::string::npos) << stub.out();
    }
}

// A port something else listens on: the run ends at once with the reason.
TEST_F(Protocol, PortInUse) {
  int taken = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(bind(taken, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
  ASSERT_EQ(listen(taken, 1), 0);
  ASSERT_EQ(getsockname(taken, reinterpret_cast<sockaddr *>(&a), &len), 0);
  std::string port = std::to_string(ntohs(a.sin_port));
  std::string out = testing::TempDir() + "/gdb_protocol_port_taken.out";
  std::string command = TIXA + " --bios=" + FIRMWARE + " --gdb=" + port + " " + EXE + " >" + out + " 2>&1";
  int status = system(command.c_str());
  close(taken);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(
      read_all(out).find("tixa: --gdb: cannot listen on 127.0.0.1:" + port + " (Address already in use)\n"),
      std::string::npos)
      << read_all(out);
}

}  // namespace
