// The whole run against a fake host, without root: what each kind of trouble
// does to standard output, the exit status and standard error.
#include "report/run.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "report/fake_kernel.h"

namespace {

using namespace fake;

// The start namespace: lo, and veth0 whose partner eth0 is in blue; a route
// over veth0 and a blackhole route, which has no output link.
fake::Kernel host() {
  // A small host with both kinds of link and both kinds of route. Cases change a copy of it, so
  // what is set here is what the expected texts below spell out.
  fake::Kernel k;
  k.start.links = {link(1, "lo", true), veth0()};
  k.start.links[0].mtu = 65536;
  k.start.links[1].hardwareAddress = {2, 0, 0, 0, 0, 0x41};
  k.start.links[1].mtu = 1500;
  // Addresses are keyed by link index, not by position in links: 1 is lo and 7 is veth0, the same
  // 7 that the first route names as its output link.
  k.start.addrs[1] = {addr(127, 0, 0, 1, 8)};
  k.start.addrs[7] = {addr(10, 0, 0, 1, 24)};
  // The second route has output index 0 and no source, so its line ends after the prefix with the
  // blanks that would have stood around both.
  k.start.routes = {route({10, 0, 0, 0}, 24, 7, std::array<std::uint8_t, 4>{10, 0, 0, 1}),
                    route({192, 0, 2, 0}, 24, 0)};
  k.named = {{"blue", blue()}};
  return k;
}

// The loopback link has no hardware address, but the blanks around that field stay: two after the
// name and one before the MTU make the three seen here.
const std::string kLo = "lo   65536 UP\n   127.0.0.1/8\n\n";
const std::string kVethLine = "veth0  02:00:00:00:00:41 1500 UP\n";
const std::string kVethAddr = "   10.0.0.1/24\n";
const std::string kRoutes = "Routes in main namespace:\n  10.0.0.0/24  dev veth0 src 10.0.0.1\n  192.0.2.0/24   \n\n";
// Put together in print order: links by their place in the dump, the partner's block under veth0,
// then the main routes. The extra newline closes veth0's block and is not part of kBlueFound,
// which matters where a run stops right after that block.
const std::string kWhole = kLo + kVethLine + kVethAddr + kBlueFound + "\n" + kRoutes;
// The same report when the search ends without a partner. The text is the same whether the
// namespace was refused, could not be opened or could not be listed; status and standard error
// tell those apart.
const std::string kBlueMissing = kLo + kVethLine + kVethAddr + "   Veth interface\n" + kNotFound + "\n" + kRoutes;
const std::string kIncomplete = "lsnet: incomplete report: ";
const std::string kPrivilege =
    "lsnet: not every named namespace could be searched for veth partners: that needs root (CAP_SYS_ADMIN)\n";

// The log lines that begin with one of prefixes.
std::vector<std::string> only(const std::vector<std::string>& log, std::initializer_list<const char*> prefixes) {
  std::vector<std::string> kept;
  for (const std::string& line : log) {
    for (const char* p : prefixes) {
      if (line.rfind(p, 0) == 0) {
        kept.push_back(line);
        break;
      }
    }
  }
  return kept;
}

// What one run leaves behind: both streams as text, and the status it returned.
struct Ran {
  std::string out;
  int status;
  std::string err;
};

// Runs the report with a string as its output, which takes bytes at once, so r.out is complete
// when r is returned. The output is no terminal, so no colour codes get into the comparison.
// Standard error arrives through the callback, possibly in several pieces, and is joined.
Ran run(fake::Kernel& kernel, const std::unordered_set<std::string>& filter = {}) {
  Ran r;
  Output out(r.out, false);
  r.status = runAndTell(out, kernel, filter, [&r](std::string_view piece) { r.err += piece; });
  return r;
}

// One trouble and its full outcome. The change is applied to a fresh host, so a case describes
// only how it differs from the healthy one.
struct Case {
  const char* why;
  std::function<void(fake::Kernel&)> change;
  std::string out;
  int status;
  std::string err;
};

void check(const Case& c) {
  SCOPED_TRACE(c.why);
  fake::Kernel kernel = host();
  c.change(kernel);
  const Ran r = run(kernel);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.status, c.status);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(kernel.origClosed, kernel.currentError ? 0 : 1);
  EXPECT_TRUE(kernel.entryClosed());
  EXPECT_EQ(kernel.idleConnections, 0) << "a connection made for no question";
  if (!kernel.returnError) {
    EXPECT_TRUE(kernel.settled());
  }
}

TEST(Run, AbsencesLeaveTheStatusAlone) {
  Namespace gone = blue();
  gone.openError = sysError(ENOENT);
  const Case cases[] = {
      {"a whole host", [](fake::Kernel&) {}, kWhole, 0, ""},
      {"entries that vanished, loop, are sockets or no namespace, before the partner's",
       [](fake::Kernel& k) {
         k.named["a-gone"].openError = sysError(ENOENT);
         k.named["b-loop"].openError = sysError(ELOOP);
         k.named["c-socket"].openError = sysError(ENXIO);
         k.named["d-file"].notNamespace = true;
       },
       kWhole, 0, ""},
      {"entries that are no namespace file (never opened), or lie behind a component too long, before the "
       "partner's",
       [](fake::Kernel& k) {
         k.named["a-fifo"].openError = sysError(EINVAL);
         k.named["b-long"].openError = sysError(ENAMETOOLONG);
       },
       kWhole, 0, ""},
      {"a route's link made since the dump went away before its lookup",
       [](fake::Kernel& k) { k.start.routes[0].oif = 11; },
       kLo + kVethLine + kVethAddr + kBlueFound + "\n" +
           "Routes in main namespace:\n  10.0.0.0/24   src 10.0.0.1\n  192.0.2.0/24   \n\n",
       0, ""},
      {"no netns directory", [](fake::Kernel& k) { k.dirError = sysError(ENOENT); },
       kLo + kVethLine + kVethAddr + "   Veth interface\n   Could not scan netns dir\n" + kNotFound + "\n" + kRoutes,
       0, ""},
      {"a netns directory that is a file", [](fake::Kernel& k) { k.dirError = sysError(ENOTDIR); },
       kLo + kVethLine + kVethAddr + "   Veth interface\n   Could not scan netns dir\n" + kNotFound + "\n" + kRoutes,
       0, ""},
      {"a netns directory that may not be read", [](fake::Kernel& k) { k.dirError = sysError(EACCES); },
       kLo + kVethLine + kVethAddr + "   Veth interface\n   Could not scan netns dir\n" + kNotFound + "\n" + kRoutes,
       0, kPrivilege},
      {"an entry that may not be opened", [](fake::Kernel& k) { k.named["blue"].openError = sysError(EACCES); },
       kBlueMissing, 0, kPrivilege},
      {"an entry that may not be entered, told once for two",
       [](fake::Kernel& k) {
         k.named["blue"].enterError = sysError(EPERM);
         k.named["green"] = k.named["blue"];
       },
       kBlueMissing, 0, kPrivilege},
  };
  for (const Case& c : cases) check(c);
}

TEST(Run, FailuresKeepTheOutputAndSaySoInTheStatus) {
  // Status 1 throughout, with as much of the report as could be had. The errno decides, not the
  // place: opening blue with EACCES leaves the status at 0 in the test above, while EMFILE at the
  // same step makes the report incomplete. A failed address dump is asked for lo and again for
  // veth0, hence one named and 1 more.
  const Case cases[] = {
      {"an address dump that fails: every link's lines, each told",
       [](fake::Kernel& k) { k.start.addrsError = sysError(EMFILE); },
       "lo   65536 UP\n\n" + kVethLine + kBlueFound + "\n" + kRoutes, 1,
       kIncomplete + "addresses of lo: too many open files (and 1 more)\n"},
      {"a route dump that fails", [](fake::Kernel& k) { k.start.routesError = sysError(ENOBUFS); },
       kLo + kVethLine + kVethAddr + kBlueFound + "\n" + "Routes in main namespace:\n\n", 1,
       kIncomplete + "routes in main namespace: no buffer space available\n"},
      {"a link dump that fails inside an entered namespace",
       [](fake::Kernel& k) { k.named["blue"].linksError = sysError(EMFILE); }, kBlueMissing, 1,
       kIncomplete + "links in namespace blue: too many open files\n"},
      {"the partner's namespace file cannot be opened for want of descriptors",
       [](fake::Kernel& k) { k.named["blue"].openError = sysError(EMFILE); }, kBlueMissing, 1,
       kIncomplete + "partner of veth0: namespace blue: too many open files\n"},
      {"entering fails for want of memory", [](fake::Kernel& k) { k.named["blue"].enterError = sysError(ENOMEM); },
       kBlueMissing, 1, kIncomplete + "partner of veth0: namespace blue: cannot allocate memory\n"},
      {"the netns directory cannot be read", [](fake::Kernel& k) { k.dirError = sysError(EIO); },
       kLo + kVethLine + kVethAddr + "   Veth interface\n   Could not scan netns dir\n" + kNotFound + "\n" + kRoutes,
       1, kIncomplete + "partner of veth0: /var/run/netns/: input/output error\n"},
      {"a route's lookup that could not be made",
       [](fake::Kernel& k) {
         // Index 11 belongs to no link in the dump (those are 1 and 7), which forces a lookup.
         // With no lookup error set this is the harmless vanished link of the test above, with the
         // same output and status 0; the error on the next line is the whole difference.
         k.start.routes[0].oif = 11;
         k.start.lookupError[11] = sysError(EMFILE);
       },
       kLo + kVethLine + kVethAddr + kBlueFound + "\n" +
           "Routes in main namespace:\n  10.0.0.0/24   src 10.0.0.1\n  192.0.2.0/24   \n\n",
       1, kIncomplete + "device of route 10.0.0.0/24: too many open files\n"},
      {"a lookup the kernel refuses for want of room",
       [](fake::Kernel& k) {
         // Here the lookup happens inside blue, whose links do not include index 9. The partner
         // and its addresses are still shown; only the route loses its device, and the message
         // names the namespace, since the same prefix is also a main route.
         k.named["blue"].routes[0].oif = 9;
         k.named["blue"].lookupError[9] = kernelError(ENOBUFS);
       },
       kLo + kVethLine + kVethAddr +
           "   Veth interface\n   Peer in namespace: blue as eth0\n      10.0.0.2/24\n"
           "   Interfaces in namespace: blue\n     lo DOWN\n     eth0 UP\n        10.0.0.2/24\n"
           "   Routes in namespace: blue\n     10.0.0.0/24   src 10.0.0.2\n\n" +
           kRoutes,
       1, kIncomplete + "device of route 10.0.0.0/24 in namespace blue: no buffer space available\n"},
      {"the partner check that could not be asked: the index decides",
       [](fake::Kernel& k) { k.named["blue"].startId = {0, sysError(EAGAIN)}; }, kWhole, 1,
       kIncomplete + "partner of veth0: namespace blue: resource temporarily unavailable\n"},
      {"the first failure is named and the others counted",
       [](fake::Kernel& k) {
         // Three failures in all: the addresses of lo, those of veth0, and the main routes. The
         // first is spelled out and the other two become "and 2 more", so the text of the sequence
         // error appears nowhere.
         k.start.addrsError = sysError(EMFILE);
         k.start.routesError = wrongSequenceError(9, 8);
       },
       "lo   65536 UP\n\n" + kVethLine + kBlueFound + "\nRoutes in main namespace:\n\n", 1,
       kIncomplete + "addresses of lo: too many open files (and 2 more)\n"},
  };
  for (const Case& c : cases) check(c);
}

TEST(Run, InterruptedDumpsAreShownAsTheyCame) {
  // An interrupted dump still delivers its entries, so unlike the failures above it costs no
  // output: each case expects the whole report and differs only in status and standard error. The
  // lambdas refer to this object instead of copying it, so it must outlive the cases.
  const Error intr = interruptedError();
  const Case cases[] = {
      {"the start namespace's links: no early end", [&](fake::Kernel& k) { k.start.linksError = intr; }, kWhole, 1,
       kIncomplete + "links: results may be incomplete or inconsistent\n"},
      {"addresses: told for each link shown", [&](fake::Kernel& k) { k.start.addrsError = intr; }, kWhole, 1,
       kIncomplete + "addresses of lo: results may be incomplete or inconsistent (and 1 more)\n"},
      {"main routes", [&](fake::Kernel& k) { k.start.routesError = intr; }, kWhole, 1,
       kIncomplete + "routes in main namespace: results may be incomplete or inconsistent\n"},
      {"links and routes inside the partner's namespace",
       [&](fake::Kernel& k) {
         // The partner is found in the interrupted link list all the same. Links are listed before
         // routes, so the links are named and the routes are counted.
         k.named["blue"].linksError = intr;
         k.named["blue"].routesError = intr;
       },
       kWhole, 1, kIncomplete + "links in namespace blue: results may be incomplete or inconsistent (and 1 more)\n"},
  };
  for (const Case& c : cases) check(c);
}

TEST(Run, EarlyEnds) {
  const Case cases[] = {
      {"the start namespace cannot be opened", [](fake::Kernel& k) { k.currentError = sysError(ENOENT); },
       "Error getting current namespace: no such file or directory\n", 1, ""},
      {"the links cannot be listed", [](fake::Kernel& k) { k.start.linksError = sysError(EMFILE); },
       "Error listing links: too many open files\n", 1, ""},
  };
  for (const Case& c : cases) check(c);
}

// A namespace holding the partner, at index 2, of the start link linkIndex
// as name, the start namespace's id for it being id.
Namespace holding(const std::string& name, int linkIndex, std::int32_t id) {
  Namespace ns;
  ns.links = {link(1, "lo"), veth(2, name, static_cast<std::uint32_t>(linkIndex), 0)};
  ns.startId = {0, {}};
  ns.id = id;
  return ns;
}

// Every query comes before the first line: after the way back from blue
// fails, the report is still whole from what was read. The partners read
// before it and in blue are found, green's is not, whichever side of veth0
// their links are; nothing is asked after the failed return.
TEST(Run, AFailedReturnStillPrintsWhatWasRead) {
  fake::Kernel kernel = host();
  kernel.named["a"] = holding("pa", 8, 4);
  kernel.named["green"] = holding("pg", 9, 6);
  kernel.named["green"].links.push_back(veth(3, "pz", 10, 0));
  kernel.start.links = {kernel.start.links[0], veth(9, "vethG", 2, 6), veth(8, "vethA", 2, 4), kernel.start.links[1],
                        veth(10, "vethZ", 3, 6)};
  kernel.onQuery = [&kernel](const std::string& q) {
    if (q == "links blue") kernel.returnError = sysError(ENOMEM);
  };
  const Ran r = run(kernel);
  const std::string notRead = "   Veth interface\n" + kNotFound + "\n";
  EXPECT_EQ(r.out, kLo + "vethG   0 UP\n" + notRead +
                       "vethA   0 UP\n   Veth interface\n   Peer in namespace: a as pa\n"
                       "   Interfaces in namespace: a\n     lo DOWN\n     pa UP\n\n" +
                       kVethLine + kVethAddr + kBlueFound + "\n" + "vethZ   0 UP\n" + notRead + kRoutes);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "lsnet: could not return to the start namespace: cannot allocate memory\n");
  EXPECT_EQ(only(kernel.log, {"enter ", "back"}), (std::vector<std::string>{"enter a", "back", "enter blue", "back"}));
  EXPECT_EQ(kernel.log.back(), "back") << "asked after the failed return";
  EXPECT_EQ(kernel.origClosed, 1);
  EXPECT_TRUE(kernel.entryClosed());
}

// The descriptor behind a failed write: at the first write past the file
// size limit (SIGXFSZ, raised inside that write) the file is put aside and a
// pipe takes its number, so that any write made after the failure shows.
int gFailing = -1;
int gAfterwards = -1;
void putThePipeBehind(int /*signal*/) {
  if (gFailing >= 0 && gAfterwards >= 0) (void)dup2(gAfterwards, gFailing);
}

// The whole run into a file of its own, standard error's lines into err.
int runInto(fake::Kernel& kernel, int fd, std::string& err) {
  Output out(fd, false, 512);
  return runAndTell(out, kernel, {}, [&err](std::string_view piece) { err += piece; });
}

std::string contentsOf(int fd) {
  std::string bytes;
  char buffer[4096];
  for (off_t at = 0;;) {
    const ssize_t n = pread(fd, buffer, sizeof buffer, at);
    if (n <= 0) return bytes;
    bytes.append(buffer, static_cast<std::size_t>(n));
    at += n;
  }
}

// After the first write that fails nothing more is written, standard error
// says why in one line, and the status is 1: the report's lines after it
// are lost, not sent on at a later moment.
TEST(Run, AFailedWriteIsTheLastWrite) {
  const auto crowded = [] {
    fake::Kernel k = host();
    for (int i = 0; i < 500; ++i) {
      k.start.routes.push_back(
          route({10, static_cast<std::uint8_t>(i / 256), static_cast<std::uint8_t>(i % 256), 0}, 24, 7));
    }
    return k;
  };
  const std::string dir = ::testing::TempDir();
  const int whole = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  const int cut = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  int pipeFds[2];
  ASSERT_GE(whole, 0);
  ASSERT_GE(cut, 0);
  ASSERT_EQ(::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC), 0);

  fake::Kernel all = crowded();
  std::string wholeErr;
  ASSERT_EQ(runInto(all, whole, wholeErr), 0);
  const std::string report = contentsOf(whole);
  const std::size_t limit = report.size() / 2;
  ASSERT_GT(report.size(), limit + 4096) << "too little after the failure to show";

  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit lower = before;
  lower.rlim_cur = limit;
  struct sigaction swap {}, previous {};
  swap.sa_handler = putThePipeBehind;
  gFailing = cut;
  gAfterwards = pipeFds[1];
  ASSERT_EQ(::sigaction(SIGXFSZ, &swap, &previous), 0);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &lower), 0);
  const int file = ::dup(cut);  // the file, once the pipe has taken cut's number
  ASSERT_GE(file, 0);
  fake::Kernel kernel = crowded();
  std::string err;
  const int status = runInto(kernel, cut, err);
  ::setrlimit(RLIMIT_FSIZE, &before);
  ::sigaction(SIGXFSZ, &previous, nullptr);
  gFailing = gAfterwards = -1;

  EXPECT_EQ(status, 1);
  EXPECT_EQ(err, "write error: file too large\n");
  char c;
  EXPECT_EQ(::read(pipeFds[0], &c, 1), -1) << "written after the failure";
  EXPECT_EQ(errno, EAGAIN);
  // What did get written is the report up to the limit.
  EXPECT_TRUE(contentsOf(file) == report.substr(0, limit));
  EXPECT_EQ(kernel.origClosed, 1);
  for (const int fd : {whole, cut, file, pipeFds[0], pipeFds[1]}) ::close(fd);
}

// Standard error's lines stay lines for people and log collectors, whatever
// the names, and whatever standard error is.
TEST(Run, NamesInStandardErrorLinesAreMadeSafe) {
  fake::Kernel kernel = host();
  // Names are free bytes to the kernel's users. These would set a terminal's title if printed raw:
  // escape and bell each have to come out as one question mark.
  kernel.start.links[1].name = "v\x1b]0;x\x07";
  kernel.start.addrsError = sysError(EMFILE);
  kernel.named.erase("blue");
  // The same namespace under a name with an escape, a newline that would start a forged line, and
  // a control character of two UTF-8 bytes. Those two bytes, c2 9b, become a single question mark,
  // so replacement goes by character.
  kernel.named["a\x1b[2J\nFAKE: line\xc2\x9b"] = blue();
  kernel.named["a\x1b[2J\nFAKE: line\xc2\x9b"].openError = sysError(EMFILE);
  const Ran r = run(kernel);
  EXPECT_EQ(r.err, kIncomplete + "addresses of lo: too many open files (and 2 more)\n");
  // With the address error gone, the partner's failure is the first one and is spelled out,
  // bringing both awkward names into the line. In the run before, it was only counted.
  kernel.start.addrsError = {};
  EXPECT_EQ(run(kernel).err, kIncomplete + "partner of v?]0;x?: namespace a?[2J?FAKE: line?: too many open files\n");
  // Standard output keeps the names' bytes.
  EXPECT_NE(run(kernel).out.find("v\x1b]0;x\x07  "), std::string::npos);
}

// A terminal that shows a character a byte takes 0x9b for CSI even inside
// valid UTF-8 ("Û" is 0xc3 0x9b): there every byte 0x80..0x9f is shown as
// "?", on standard output and in standard error's line alike. Where UTF-8
// is shown, and into a file, the name is as it was.
TEST(Run, AByteTerminalGetsNoC1Byte) {
  struct Case {
    Display display;
    std::string name;  // as both streams show it
  };
  const Case cases[] = {
      {Display::byteTerminal, "v\xc3?2J"},
      {Display::utf8Terminal, "v\xc3\x9b" "2J"},
      {Display::file, "v\xc3\x9b" "2J"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.display));
    fake::Kernel kernel = host();
    kernel.start.links[1].name = "v\xc3\x9b" "2J";
    kernel.named["blue"].openError = sysError(EMFILE);
    Ran r;
    Output out(r.out, c.display);
    r.status = runAndTell(
        out, kernel, {}, [&r](std::string_view piece) { r.err += piece; }, c.display);
    EXPECT_EQ(r.out.substr(kLo.size(), c.name.size() + 2), c.name + "  ");
    EXPECT_EQ(r.err, kIncomplete + "partner of " + c.name + ": namespace blue: too many open files\n");
    EXPECT_EQ(r.status, 1);
  }
}

// The privilege line says what was missing, for each kind of refusal seen.
TEST(Run, ThePrivilegeLineNamesWhatWasMissing) {
  // The common start of the line; the reasons follow it, joined by a semicolon when there are
  // several.
  const std::string line = "lsnet: not every named namespace could be searched for veth partners: ";
  const std::string admin = "that needs root (CAP_SYS_ADMIN)";
  const std::string ptrace = "opening a process's namespace file needs ptrace access to it (CAP_SYS_PTRACE)";
  const std::string owner =
      "the start namespace is owned by another user namespace: returning to it needs CAP_SYS_ADMIN there";
  const Case cases[] = {
      {"a process's namespace file, not to be opened without ptrace access",
       [](fake::Kernel& k) {
         // EACCES alone is put down to missing root, as in the first test. The processFile mark on
         // the same error is what changes the reason to ptrace access.
         k.named["blue"].openError = sysError(EACCES);
         k.named["blue"].processFile = true;
       },
       kBlueMissing, 0, line + ptrace + "\n"},
      {"the way back refused: nothing is entered, and the report goes on to its end",
       [](fake::Kernel& k) { k.probeError = sysError(EPERM); }, kBlueMissing, 0, line + owner + "\n"},
      {"the way back refused to a thread without the capability at all",
       [](fake::Kernel& k) {
         // The probe's EPERM has two readings. A thread that holds the capability lacks it only in
         // the start namespace's owner, while one without it lacks it altogether; the next line
         // picks the second.
         k.probeError = sysError(EPERM);
         k.holdsAdmin = false;
       },
       kBlueMissing, 0, line + admin + "\n"},
      {"two kinds at once, in a fixed order",
       [](fake::Kernel& k) {
         // Copied before blue gets its enter error, so the two entries fail in different ways. The
         // id is changed so that the copy does not pass for the partner's namespace.
         k.named["a"] = blue();
         k.named["a"].openError = sysError(EACCES);
         k.named["a"].processFile = true;
         k.named["a"].id = 9;
         k.named["blue"].enterError = sysError(EPERM);
       },
       kBlueMissing, 0, line + admin + "; " + ptrace + "\n"},
  };
  for (const Case& c : cases) check(c);
  fake::Kernel kernel = host();
  kernel.probeError = sysError(EPERM);
  (void)run(kernel);
  // Whether the way back is open is asked before going in; a thread that entered first could be
  // stranded there.
  EXPECT_EQ(kernel.count("enter "), 0);
  EXPECT_EQ(kernel.count("probe"), 1);
}

// A close that reports an error has released the descriptor all the same:
// nothing of the report changes, and nothing is closed twice.
TEST(Run, AFailedCloseChangesNothing) {
  // Linux frees the descriptor even when close reports EIO, so a retry could close an unrelated
  // file that has taken the number. The close count in check() still has to be 1.
  const Case c{"every close fails", [](fake::Kernel& k) { k.closeError = sysError(EIO); }, kWhole, 0, ""};
  check(c);
}

}  // namespace
