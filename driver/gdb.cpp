// The GDB remote stub: the connection, the packets, and the frame loop that
// runs the machine while a debugger is attached.
//
// The machine stops only between instructions, with pc0 the next one to run
// (the delay slot when a jump is pending). A breakpoint is an address looked
// at before an instruction runs; guest memory is never patched. A watchpoint
// is a range of bytes looked at before a load or store runs, against the
// access the instruction is about to make (GDB steps over it and compares
// the values itself). A single step
// is one run_instructions(1): the delay slot of a taken branch is a step of
// its own, and a firmware call the call layer answers ends in the same step
// as the jump's delay slot, at the return address.
#include "driver/gdb.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "cpu/cpu.h"
#include "cpu/memio.h"
#include "driver/frame.h"
#include "driver/machine.h"
#include "driver/quit.h"

namespace {

// The largest payload taken or sent (qSupported's PacketSize); a memory read
// answers at most MAX_MEMORY bytes, two hex digits each.
constexpr size_t PACKET_SIZE = 0x1000;  // qSupported says it in hex: 1000
constexpr uint32_t MAX_MEMORY = PACKET_SIZE / 2;
constexpr int REGISTERS = 72;  // r0-r31, status, lo, hi, badvaddr, cause, pc, f0-f31, fcsr, fir
constexpr int PC_REGISTER = 37;
constexpr int POLL_MS = 100;  // how often a waiting stub looks at stop requests and the window

int listen_fd = -1, conn = -1;
std::string inbuf;        // bytes received and not yet looked at
std::string last_packet;  // the last packet sent, framed, for a '-'
std::vector<uint32_t> breakpoints;
bool stopped;          // waiting for the debugger's commands
bool stepping;         // resumed by a step
bool skip_check;       // the first instruction after a resume runs whatever breakpoint it has
int stop_signal = 5;   // of the last stop: 5 SIGTRAP, 2 SIGINT
std::string stop_why;  // after the signal in the stop reply: "watch:ADDR;" and the like

// Z2 (write), Z3 (read), Z4 (access): the bytes [addr, addr + len), checked
// against the access of the instruction about to run. A write or access
// watch also keeps the bytes as last seen: a change that no CPU store made
// (DMA, the ordering table's clear, the pad buffer, the vblank counter, a
// loader) stops the machine after it, before the next instruction.
struct Watch {
  uint32_t addr, len;
  char type;
  std::vector<uint8_t> seen;  // write and access watches
};
constexpr uint32_t WATCH_MAX_BYTES = 0x1000;  // longer: GDB watches by stepping itself
std::vector<Watch> watches;
int32_t frame_left;  // instructions of the current frame still to run

// The faults (driver/quit.h): one stops the machine before its instruction
// runs. The resume that follows decides what the same instruction does:
// with a signal (GDB passes SIGSEGV and SIGILL on by default), the fault
// goes on as without a debugger and the run ends; without one, a BREAK does
// nothing and an invalid instruction runs as the machine runs it, while
// another fault stops again, as a process would.
struct FaultStop {
  int signal;
};
bool guarded;        // running under run_guarded, which catches a FaultStop
int resume_signal;   // what the last resume passed on (C, S, vCont;C, vCont;S), 0 for none
bool fault_stopped;  // the last stop was a fault, of the instruction at fault_pc
fault fault_kind;
uint32_t fault_pc, fault_count;  // pc0 and nstp as the fault saw them (nstp counted it)

// ---- numbers ------------------------------------------------------------------------

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a hex number of 1 to 8 digits at s[*i], moving *i past it.
bool read_hex(const std::string &s, size_t *i, uint32_t *value) {
  uint32_t v = 0;
  size_t start = *i;
  for (int d; *i < s.size() && (d = hex_digit(s[*i])) >= 0; ++*i) {
    if (*i - start == 8) return false;
    v = v << 4 | static_cast<uint32_t>(d);
  }
  *value = v;
  return *i > start;
}

bool expect(const std::string &s, size_t *i, char c) {
  if (*i >= s.size() || s[*i] != c) return false;
  ++*i;
  return true;
}

void put_byte(std::string *out, uint32_t b) {
  static const char digits[] = "0123456789abcdef";
  out->push_back(digits[(b >> 4) & 15]);
  out->push_back(digits[b & 15]);
}

void put_word_be(std::string *out, uint32_t w) {  // a number, most significant digit first
  for (int k = 3; k >= 0; k--) put_byte(out, w >> (8 * k));
}

void put_word(std::string *out, uint32_t w) {  // as the target stores it: little-endian
  for (int k = 0; k < 4; k++) put_byte(out, w >> (8 * k));
}

bool read_word(const std::string &s, size_t *i, uint32_t *w) {
  if (*i + 8 > s.size()) return false;
  uint32_t v = 0;
  for (int k = 0; k < 4; k++) {
    int hi = hex_digit(s[*i + 2 * k]), lo = hex_digit(s[*i + 2 * k + 1]);
    if (hi < 0 || lo < 0) return false;
    v |= static_cast<uint32_t>(hi << 4 | lo) << (8 * k);
  }
  *i += 8;
  *w = v;
  return true;
}

// ---- registers ----------------------------------------------------------------------

uint32_t get_register(int n) {
  if (n < 32) return gpr[n];
  switch (n) {
    case 32: return cp0[12];  // status
    case 33: return LO;
    case 34: return HI;
    case 35: return cp0[8];   // badvaddr
    case 36: return cp0[13];  // cause
    case 37: return pc0;
    default: return 0;  // the FPU's
  }
}

// A new pc drops the pending jump: the program goes on from there.
void set_register(int n, uint32_t v) {
  if (n > 0 && n < 32) gpr[n] = v;
  switch (n) {
    case 32: cp0[12] = v; break;
    case 33: LO = v; break;
    case 34: HI = v; break;
    case 35: cp0[8] = v; break;
    case 36: cp0[13] = v; break;
    case 37:
      if (v != pc0) {
        pc0 = v;
        na = nc = 0;
      }
      break;
    default: break;  // r0 stays 0; the FPU's are ignored
  }
}

// ---- the target description -----------------------------------------------------------

std::string target_xml() {
  std::string x =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE target SYSTEM \"gdb-target.dtd\">\n<target version=\"1.0\">\n"
      "<architecture>mips:3000</architecture>\n<osabi>none</osabi>\n<feature "
      "name=\"org.gnu.gdb.mips.cpu\">\n";
  auto reg = [&x](const std::string &name, int regnum, const char *extra) {
    x += "<reg name=\"" + name + "\" bitsize=\"32\" regnum=\"" + std::to_string(regnum) + "\"" + extra +
         "/>\n";
  };
  for (int r = 0; r < 32; r++) reg("r" + std::to_string(r), r, "");
  reg("lo", 33, "");
  reg("hi", 34, "");
  reg("pc", 37, " type=\"code_ptr\"");
  x += "</feature>\n<feature name=\"org.gnu.gdb.mips.cp0\">\n";
  reg("status", 32, "");
  reg("badvaddr", 35, " type=\"data_ptr\"");
  reg("cause", 36, "");
  x += "</feature>\n<feature name=\"org.gnu.gdb.mips.fpu\">\n";
  for (int r = 0; r < 32; r++) reg("f" + std::to_string(r), 38 + r, " type=\"ieee_single\"");
  reg("fcsr", 70, " group=\"float\"");
  reg("fir", 71, " group=\"float\"");
  x += "</feature>\n</target>\n";
  return x;
}

// qXfer:features:read:ANNEX:OFFSET,LENGTH
std::string read_features(const std::string &args) {
  size_t colon = args.find(':');
  if (colon == std::string::npos) return "E01";
  if (args.compare(0, colon, "target.xml")) return "E00";
  size_t i = colon + 1;
  uint32_t offset, length;
  if (!read_hex(args, &i, &offset) || !expect(args, &i, ',') || !read_hex(args, &i, &length) ||
      i != args.size())
    return "E01";
  static const std::string xml = target_xml();
  if (offset > xml.size()) return "E01";
  size_t n = std::min<size_t>({length, xml.size() - offset, PACKET_SIZE - 1});
  std::string out(1, offset + n < xml.size() ? 'm' : 'l');
  out.append(xml, offset, n);
  return out;
}

// ---- memory ---------------------------------------------------------------------------

// "ADDR,LENGTH" at s[*i]: a range of at most MAX_MEMORY bytes inside the 32-bit space.
bool read_range(const std::string &s, size_t *i, uint32_t *addr, uint32_t *length) {
  if (!read_hex(s, i, addr) || !expect(s, i, ',') || !read_hex(s, i, length)) return false;
  return *length <= MAX_MEMORY && static_cast<uint64_t>(*addr) + *length <= 0x100000000ull;
}

std::string read_memory(const std::string &p) {
  size_t i = 1;
  uint32_t addr, length;
  if (!read_range(p, &i, &addr, &length) || i != p.size()) return "E01";
  std::string out;
  for (uint32_t k = 0; k < length; k++) {
    uint8_t b;
    if (!peek_8(addr + k, &b)) break;
    put_byte(&out, b);
  }
  return out.empty() && length ? "E01" : out;
}

// M ADDR,LENGTH:HEX and X ADDR,LENGTH:BINARY: every byte writable, or none is written.
std::string write_memory(const std::string &p) {
  size_t i = 1;
  uint32_t addr, length;
  if (!read_range(p, &i, &addr, &length) || !expect(p, &i, ':')) return "E01";
  std::vector<uint8_t> bytes;
  if (p[0] == 'X') {
    bytes.assign(p.begin() + static_cast<long>(i), p.end());
  } else {
    for (; i + 1 < p.size(); i += 2) {
      int hi = hex_digit(p[i]), lo = hex_digit(p[i + 1]);
      if (hi < 0 || lo < 0) return "E01";
      bytes.push_back(static_cast<uint8_t>(hi << 4 | lo));
    }
    if (i != p.size()) return "E01";
  }
  if (bytes.size() != length) return "E01";
  auto writable = [](uint32_t a) {  // what poke_8 takes: mapped, and no hardware register
    uint8_t b;
    return peek_8(a, &b) && (a >> 16 != 0x1f80 || a <= 0x1f8003ff);
  };
  for (uint32_t k = 0; k < length; k++)
    if (!writable(addr + k)) return "E01";
  for (uint32_t k = 0; k < length; k++) poke_8(addr + k, bytes[k]);
  return "OK";
}

// ---- breakpoints ------------------------------------------------------------------------

// Z2/Z3/Z4 ADDR,LENGTH and their z: watchpoints of writes, reads and both.
std::vector<uint8_t> watched_bytes(const Watch &w) {
  std::vector<uint8_t> bytes(w.len);
  for (uint32_t k = 0; k < w.len; k++)
    if (!peek_8(w.addr + k, &bytes[k])) bytes[k] = 0;
  return bytes;
}

std::string watchpoint(char op, char type, uint32_t addr, uint32_t len) {
  if (len == 0 || len > WATCH_MAX_BYTES || static_cast<uint64_t>(addr) + len > 0x100000000ull) return "E01";
  auto at = std::find_if(watches.begin(), watches.end(),
                         [&](const Watch &w) { return w.addr == addr && w.len == len && w.type == type; });
  if (op == 'z') {
    if (at != watches.end()) watches.erase(at);
  } else if (at == watches.end()) {
    if (watches.size() == GDB_MAX_BREAKPOINTS) return "E01";
    watches.push_back({addr, len, type, {}});
    if (type != '3') watches.back().seen = watched_bytes(watches.back());
  }
  return "OK";
}

// Z0/Z1/z0/z1 ADDR,KIND: software and hardware breakpoints are the same here.
std::string breakpoint(const std::string &p) {
  if (p.size() < 2 || p[1] < '0' || p[1] > '4') return "";
  size_t i = 2;
  uint32_t addr, kind;
  if (!expect(p, &i, ',') || !read_hex(p, &i, &addr) || !expect(p, &i, ',') || !read_hex(p, &i, &kind) ||
      i != p.size())
    return "E01";
  if (p[1] >= '2') return watchpoint(p[0], p[1], addr, kind);
  auto at = std::find(breakpoints.begin(), breakpoints.end(), addr);
  if (p[0] == 'z') {
    if (at != breakpoints.end()) breakpoints.erase(at);
  } else if (at == breakpoints.end()) {
    if (breakpoints.size() == GDB_MAX_BREAKPOINTS) return "E01";
    breakpoints.push_back(addr);
  }
  return "OK";
}

// c [ADDR], s [ADDR], C SIG[;ADDR], S SIG[;ADDR]
std::string resume(const std::string &p, char *action) {
  size_t i = 1;
  uint32_t v, sig = 0;
  if (p[0] == 'C' || p[0] == 'S') {
    if (!read_hex(p, &i, &sig)) return "E01";
    if (i < p.size() && !expect(p, &i, ';')) return "E01";
  }
  resume_signal = static_cast<int>(sig);
  if (i < p.size()) {
    if (!read_hex(p, &i, &v) || i != p.size()) return "E01";
    set_register(PC_REGISTER, v);
  }
  *action = static_cast<char>(p[0] | 0x20);
  return "";
}

// vCont;ACTION[:THREAD][;ACTION[:THREAD]]...: the first action applies (one thread).
std::string vcont(const std::string &p, char *action) {
  if (p == "vCont?") return "vCont;c;C;s;S";
  if (p.size() < 7 || p[5] != ';') return "";
  char a = p[6];
  if (a != 'c' && a != 'C' && a != 's' && a != 'S') return "E01";
  size_t i = 7;
  uint32_t sig = 0;
  if ((a == 'C' || a == 'S') && !read_hex(p, &i, &sig)) return "E01";
  resume_signal = static_cast<int>(sig);
  *action = static_cast<char>(a | 0x20);
  return "";
}

}  // namespace

std::string gdb_handle(const std::string &p, char *action) {
  *action = 0;
  if (p.empty()) return "";
  switch (p[0]) {
    case '?': {
      std::string out = stop_why.empty() ? "S" : "T";
      put_byte(&out, static_cast<uint32_t>(stop_signal));
      return out + stop_why;
    }
    case 'g': {
      std::string out;
      for (int n = 0; n < REGISTERS; n++) put_word(&out, get_register(n));
      return out;
    }
    case 'G': {
      if (p.size() != 1 + 8 * REGISTERS) return "E01";
      uint32_t values[REGISTERS];
      size_t i = 1;
      for (uint32_t &v : values)
        if (!read_word(p, &i, &v)) return "E01";
      for (int n = 0; n < REGISTERS; n++) set_register(n, values[n]);
      return "OK";
    }
    case 'p': {
      size_t i = 1;
      uint32_t n;
      if (!read_hex(p, &i, &n) || i != p.size() || n >= REGISTERS) return "E01";
      std::string out;
      put_word(&out, get_register(static_cast<int>(n)));
      return out;
    }
    case 'P': {
      size_t i = 1;
      uint32_t n, v;
      if (!read_hex(p, &i, &n) || n >= REGISTERS || !expect(p, &i, '=') || !read_word(p, &i, &v) ||
          i != p.size())
        return "E01";
      set_register(static_cast<int>(n), v);
      return "OK";
    }
    case 'm': return read_memory(p);
    case 'M':
    case 'X': return write_memory(p);
    case 'Z':
    case 'z': return breakpoint(p);
    case 'c':
    case 's':
    case 'C':
    case 'S': return resume(p, action);
    case 'D': *action = 'D'; return "OK";
    case 'k': *action = 'k'; return "";
    case 'H': return "OK";  // one thread
    case 'T': return "OK";
    default: break;
  }
  if (!p.compare(0, 11, "qSupported:") || p == "qSupported") return "PacketSize=1000;qXfer:features:read+";
  if (!p.compare(0, 20, "qXfer:features:read:")) return read_features(p.substr(20));
  if (p == "qC") return "QC1";
  if (p == "qfThreadInfo") return "m1";
  if (p == "qsThreadInfo") return "l";
  if (!p.compare(0, 5, "vCont")) return vcont(p, action);
  return "";
}

bool gdb_breakpoint_at(uint32_t addr) {
  return std::find(breakpoints.begin(), breakpoints.end(), addr) != breakpoints.end();
}

void gdb_clear_breakpoints() {
  breakpoints.clear();
  watches.clear();
}

// RAM's mirrors are one memory: a watch on one sees the accesses through the others.
static uint32_t physical(uint32_t a) { return in_ram(a) ? a & 0x1fffff : a; }

int gdb_access(uint32_t w, uint32_t *addr, uint32_t *len) {
  struct Access {
    uint8_t op;
    char kind;  // 'r' or 'w'
    uint8_t len;
    bool word;  // LWL, LWR, SWL, SWR: in the aligned word
  };
  static constexpr Access accesses[] = {
      {0x20, 'r', 1, false}, {0x24, 'r', 1, false},  // LB, LBU
      {0x21, 'r', 2, false}, {0x25, 'r', 2, false},  // LH, LHU
      {0x23, 'r', 4, false}, {0x32, 'r', 4, false},  // LW, LWC2
      {0x22, 'r', 4, true},  {0x26, 'r', 4, true},   // LWL, LWR
      {0x28, 'w', 1, false}, {0x29, 'w', 2, false},  // SB, SH
      {0x2b, 'w', 4, false}, {0x3a, 'w', 4, false},  // SW, SWC2
      {0x2a, 'w', 4, true},  {0x2e, 'w', 4, true},   // SWL, SWR
  };
  for (const Access &x : accesses) {
    if (x.op != w >> 26) continue;
    uint32_t a = gpr[(w >> 21) & 31] + static_cast<uint32_t>(static_cast<int16_t>(w));
    *addr = x.word ? a & ~3u : a;
    *len = x.len;
    return x.kind;
  }
  return 0;
}

const char *gdb_watch_hit(uint32_t *watched) {
  uint32_t a, len;
  int kind = gdb_access(fetch(pc0), &a, &len);
  if (!kind) return nullptr;
  for (const Watch &w : watches) {
    bool wants = w.type == '4' || (w.type == '2') == (kind == 'w');
    uint64_t lo = physical(a), wlo = physical(w.addr);
    if (wants && lo < wlo + w.len && wlo < lo + len) {
      *watched = w.addr;
      return w.type == '2' ? "watch" : w.type == '3' ? "rwatch" : "awatch";
    }
  }
  return nullptr;
}

// ---- the connection ---------------------------------------------------------------------

namespace {

// The write or access watch whose bytes changed since they were last seen,
// now seen again; nullptr for none. A change inside [own, own + own_len),
// the store of the instruction that just ran, is the CPU's: the loop looked
// at that before it ran (and stopped there), so it only renews what is seen.
const Watch *changed_watch(uint32_t own = 0, uint32_t own_len = 0) {
  for (Watch &w : watches) {
    if (w.type == '3') continue;
    std::vector<uint8_t> now = watched_bytes(w);
    if (now == w.seen) continue;
    w.seen = std::move(now);
    uint64_t lo = physical(own), wlo = physical(w.addr);
    if (own_len && lo < wlo + w.len && wlo < lo + own_len) continue;
    return &w;
  }
  return nullptr;
}

// After the debugger's own writes, before the machine runs on.
void see_watched() {
  for (Watch &w : watches)
    if (w.type != '3') w.seen = watched_bytes(w);
}

void hang_up() {
  if (conn >= 0) close(conn);
  conn = -1;
  gdb_clear_breakpoints();
  fault_hook = nullptr;  // the program's faults end the run again
  fault_stopped = false;
  stopped = false;
  stepping = false;
  inbuf.clear();
}

void send_raw(const std::string &s) {
  size_t done = 0;
  while (conn >= 0 && done < s.size()) {
    ssize_t n = send(conn, s.data() + done, s.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      note("the debugger's connection failed (%s); the program runs on", strerror(errno));
      hang_up();
      return;
    }
    done += static_cast<size_t>(n);
  }
}

void send_packet(const std::string &payload) {
  unsigned sum = 0;
  for (unsigned char c : payload) sum += c;
  std::string framed = "$" + payload + "#";
  put_byte(&framed, sum & 0xff);
  last_packet = framed;
  send_raw(framed);
}

// Takes what the connection has into inbuf, waiting up to timeout_ms (-1:
// until something comes). False when the debugger has gone.
bool receive(int timeout_ms) {
  pollfd pfd = {conn, POLLIN, 0};
  int r = poll(&pfd, 1, timeout_ms);
  if (r <= 0) return true;
  char buf[4096];
  ssize_t n = recv(conn, buf, sizeof buf, MSG_DONTWAIT);
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return true;
  if (n <= 0) return false;
  inbuf.append(buf, static_cast<size_t>(n));
  return true;
}

void detach(const char *why) {
  note("%s; the program runs on", why);
  hang_up();
}

// The next packet's payload, unescaped, with the acknowledgements on the way
// ('+', a '-' for a bad checksum, the last packet again for a '-'); false
// when the debugger has gone. Waiting, it looks at stop requests and lets
// the platform poll (stop_point) every POLL_MS.
bool next_packet(std::string *payload) {
  for (;;) {
    size_t start = inbuf.find('$');
    for (char c : inbuf.substr(0, start == std::string::npos ? inbuf.size() : start))
      if (c == '-' && !last_packet.empty()) send_raw(last_packet);  // '+', a stray ^C, noise: nothing
    if (start == std::string::npos) {
      inbuf.clear();
    } else {
      inbuf.erase(0, start);
      size_t hash = inbuf.find('#');
      if (hash != std::string::npos && hash + 2 < inbuf.size()) {
        std::string body = inbuf.substr(1, hash - 1);
        int hi = hex_digit(inbuf[hash + 1]), lo = hex_digit(inbuf[hash + 2]);
        inbuf.erase(0, hash + 3);
        unsigned sum = 0;
        for (unsigned char c : body) sum += c;
        if (hi < 0 || lo < 0 || static_cast<unsigned>(hi << 4 | lo) != (sum & 0xff)) {
          send_raw("-");
          continue;
        }
        send_raw("+");
        payload->clear();
        bool overlong = body.size() > PACKET_SIZE;
        for (size_t i = 0; i < body.size() && !overlong; i++)
          payload->push_back(body[i] == '}' && i + 1 < body.size() ? static_cast<char>(body[++i] ^ 0x20)
                                                                   : body[i]);
        if (overlong) {
          send_packet("E01");
          continue;
        }
        return true;
      }
      if (hash == std::string::npos && inbuf.size() > 2 * PACKET_SIZE + 4) {  // no end in sight: dropped
        inbuf.clear();
        send_raw("-");
        continue;
      }
    }
    if (conn < 0) return false;
    stop_point();
    if (!receive(POLL_MS)) return false;
  }
}

void stop(int signal, const std::string &why = "");
bool skip_break();

// Serves the debugger while the machine is stopped, until a resume, a detach
// or the end of the connection.
void serve() {
  while (stopped) {
    std::string p;
    if (!next_packet(&p)) {
      if (conn >= 0) detach("the debugger has gone");
      return;
    }
    char action;
    std::string reply = gdb_handle(p, &action);
    switch (action) {
      case 'c':
      case 's':
        see_watched();
        stopped = false;
        stepping = action == 's';
        skip_check = true;
        if (skip_break() && stepping) stop(5);  // the step was the BREAK
        break;
      case 'D':
        send_packet(reply);
        detach("the debugger has detached");
        return;
      case 'k':
        note("killed by the debugger");
        hang_up();
        quit(QUIT_DONE);
      default: send_packet(reply);
    }
  }
}

void stop(int signal, const std::string &why) {
  stopped = true;
  stop_signal = signal;
  stop_why = why;
  char action;
  send_packet(gdb_handle("?", &action));
}

// "watch:ADDR;" after the signal of a stop reply.
std::string watch_reason(const char *kind, uint32_t addr) {
  std::string why(kind);
  why += ':';
  put_word_be(&why, addr);
  return why + ';';
}

// A change of watched bytes that no CPU store made, once the instruction
// that led to it (or the frame's end) is done: told as a write watchpoint's
// hit, so that GDB compares the values. own, own_len: the store of the
// instruction that just ran, if any.
bool stop_at_device_write(uint32_t own = 0, uint32_t own_len = 0) {
  if (watches.empty()) return false;
  const Watch *w = changed_watch(own, own_len);
  if (!w) return false;
  stop(5, watch_reason("watch", w->addr));
  return true;
}

int fault_signal(fault f) {
  switch (f) {
    case fault::bad_read: return 11;  // SIGSEGV
    case fault::brk: return 5;        // SIGTRAP
    default: return 4;                // SIGILL: an invalid instruction, GTE or GPU command
  }
}

void on_fault(fault f) {
  if (conn < 0 || !guarded) return;
  bool again = fault_stopped && fault_pc == pc0 && fault_count == nstp;
  fault_stopped = false;
  if (again && (resume_signal || f == fault::invalid_instruction)) return;  // as without a debugger
  fault_stopped = true;
  fault_kind = f;
  fault_pc = pc0;
  fault_count = nstp;
  throw FaultStop{fault_signal(f)};
}

// A BREAK resumed without its signal: it does nothing, as a NOP there would
// (the CPU's own rule for the end of an instruction takes a pending jump).
// True when that was the case.
bool skip_break() {
  if (!fault_stopped || fault_kind != fault::brk || resume_signal || pc0 != fault_pc ||
      nstp + 1 != fault_count)
    return false;
  fault_stopped = false;
  gpr[0] = 0;
  nstp++;
  pc0 = delay_slot_step(pc0 + 4, [] { return nstp; });
  frame_left--;
  return true;
}

// Runs up to n instructions; a fault stops the machine before its
// instruction. Returns how many ran.
int32_t run_guarded(int32_t n) {
  uint32_t before = nstp;
  guarded = true;
  try {
    run_instructions(n);
  } catch (const FaultStop &f) {
    nstp--;  // the faulting instruction was counted as it began
    guarded = false;
    stop(f.signal);
    return static_cast<int32_t>(nstp - before);
  }
  guarded = false;
  return static_cast<int32_t>(nstp - before);
}

// Runs the instruction at pc0, then stops for a change of watched bytes that
// was not its own store. Returns how many ran (0 after a fault).
int32_t run_one() {
  uint32_t own = 0, own_len = 0;
  if (!watches.empty() && gdb_access(fetch(pc0), &own, &own_len) != 'w') own_len = 0;
  int32_t ran = run_guarded(1);
  if (!stopped) stop_at_device_write(own, own_len);
  return ran;
}

// Between slices: a 0x03 from the debugger stops the machine; its going lets it run on.
void look_for_interrupt() {
  if (!receive(0)) {
    detach("the debugger has gone");
    return;
  }
  size_t at = inbuf.find('\x03');
  if (at != std::string::npos && inbuf.find('$') > at) {
    inbuf.erase(0, at + 1);
    stop(2);
  }
}

}  // namespace

namespace {

// The run's end, told to a debugger still attached: the exit status of a
// normal end (W), or the signal of a fatal error (X), as for a process.
void report_end() {
  if (conn < 0) return;
  int status = quitting_status();
  char reply[8];
  if (fatal_status(status)) {
    int sig = status == QUIT_BAD_READ ? 11 : status == QUIT_BREAK ? 5 : 4;  // SIGSEGV, SIGTRAP, SIGILL
    snprintf(reply, sizeof reply, "X%02x", sig);
  } else {
    snprintf(reply, sizeof reply, "W%02x", status & 0xff);
  }
  send_packet(reply);
  hang_up();
}

}  // namespace

bool gdb_start(int port) {
  listen_fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  setsockopt(listen_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a = {};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (listen_fd < 0 || bind(listen_fd, reinterpret_cast<sockaddr *>(&a), sizeof a) || listen(listen_fd, 1) ||
      getsockname(listen_fd, reinterpret_cast<sockaddr *>(&a), &len)) {
    note("--gdb: cannot listen on 127.0.0.1:%d (%s)", port, strerror(errno));
    if (listen_fd >= 0) close(listen_fd);
    listen_fd = -1;
    return false;
  }
  note("waiting for the debugger on 127.0.0.1:%d (gdb: target remote 127.0.0.1:%d)", ntohs(a.sin_port),
       ntohs(a.sin_port));
  while (conn < 0) {
    pollfd pfd = {listen_fd, POLLIN, 0};
    if (poll(&pfd, 1, POLL_MS) > 0) conn = accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
    stop_point();
  }
  close(listen_fd);  // one debugger
  listen_fd = -1;
  setsockopt(conn, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  static bool hooked;
  if (!hooked) at_quit(report_end);
  hooked = true;
  note("the debugger is attached; the program waits at 0x%8.8x", pc0);
  fault_hook = on_fault;
  stopped = true;
  stop_signal = 5;
  frame_left = 0;
  serve();
  return true;
}

bool gdb_attached() { return conn >= 0; }

void gdb_run_frame() {
  if (frame_left <= 0) frame_left = ncyc;
  while (frame_left > 0) {
    if (conn < 0) {  // detached: the rest of the frame as run_frame runs it
      stop_point();
      int32_t n = std::min(frame_left, STOP_CHECK_INTERVAL);
      run_instructions(n);
      frame_left -= n;
      continue;
    }
    if (stopped) {
      serve();
      continue;
    }
    if (stop_at_device_write()) continue;
    if (stepping) {
      frame_left -= run_one();
      if (!stopped) stop(5);
      continue;
    }
    stop_point();
    int32_t n = std::min(frame_left, STOP_CHECK_INTERVAL);
    if (breakpoints.empty() && watches.empty()) {
      frame_left -= run_guarded(n);
    } else {
      for (; n > 0 && !stopped; n--) {  // run_one looks at the watched bytes after each instruction
        if (!skip_check && gdb_breakpoint_at(pc0)) {
          stop(5);
          break;
        }
        uint32_t watched;
        const char *hit = skip_check || watches.empty() ? nullptr : gdb_watch_hit(&watched);
        if (hit) {  // stopped before the access: GDB steps over it and compares
          stop(5, watch_reason(hit, watched));
          break;
        }
        skip_check = false;
        frame_left -= run_one();
      }
    }
    skip_check = false;
    if (!stopped) look_for_interrupt();
  }
  end_frame();
}

void gdb_state_loaded() { see_watched(); }
