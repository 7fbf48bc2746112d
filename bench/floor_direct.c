/* The floor of lsnet's report: exactly the system calls of its query
 * pattern, in lsnet's order, with no record built and no line formatted.
 * It prints one number, the records the report would show (each link,
 * address and route, and each veth's partner line), so that run.py can
 * check it against lsnet's output on the same host.
 *
 *   start:   the start namespace's handle, kept open; one socket there for
 *            the link dump, the IPv4 address dump (when there is a link)
 *            and the main-table route dump, then closed. A route whose
 *            device the link dump does not hold (on a host that holds
 *            still: none) costs a lookup of that link.
 *   entries: only when a link is a veth: /var/run/netns/ read once and
 *            sorted by bytes; the start handle's fstat; per entry in order,
 *            statfs it and, when it is a namespace file, open and fstatfs
 *            it, make a socket of the start namespace again when none
 *            is open, ask the entry's id (RTM_GETNSID, NETNSA_FD) on that
 *            socket, fstat it when the kernel answered, and close it,
 *            unless it is the first entry of an id that a veth link
 *            carries as IFLA_LINK_NETNSID, or, for a veth without one, the
 *            first that is the start namespace:
 *   visit:   once a run, a setns to the start handle (may the thread
 *            change namespaces at all); then the start socket closed, the
 *            entry entered and closed, one socket inside for the link dump
 *            and, when a partner is there (the link at the veth's
 *            IFLA_LINK, a veth whose IFLA_LINK is the veth's index), the id
 *            it gives the start namespace (when the partner carries
 *            IFLA_LINK_NETNSID), the address and the route dumps; that
 *            socket closed and back to the start namespace; the start
 *            socket is made again only for an entry that follows and opens.
 *   end:     the terminal test of the colour decision, the start handle
 *            closed, one write.
 *
 * Each answer is read with recvfrom into a 64 KiB buffer, one call per
 * datagram, until NLMSG_DONE (or the one message of a request that is no
 * dump); a call that would block waits in poll for at most 60 s, which the
 * kernel never makes happen here: it queues a dump's next datagram while
 * the receive that takes the one before runs.
 *
 *   floor_direct       prints the record count
 *   floor_direct -v    the same, and on stderr the phases' times, the
 *                      partners found, the namespaces entered and what the
 *                      dumps held
 *
 * Build: gcc -O2 -o floor_direct floor_direct.c (run.py adds the link options
 * that give lsnet's binary its start: static or not, -z relro, -z now)
 */
#define _GNU_SOURCE
#include <errno.h>
#include <fcntl.h>
#include <linux/if_link.h>
#include <linux/magic.h>
#include <linux/net_namespace.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sched.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#define NETNS_DIR "/var/run/netns/"
#define RECEIVE 65536
#define WAIT_MS 60000

static unsigned char receive[RECEIVE];
static uint32_t seq;
static int verbose;
static long records, polls, lookups, interrupted;

static void fail(const char *what) {
    fprintf(stderr, "floor_direct: %s: %s\n", what, strerror(errno));
    exit(1);
}

static void *grow(void *p, size_t *cap, size_t size) {
    *cap = *cap ? 2 * *cap : 64;
    p = realloc(p, *cap * size);
    if (!p) fail("realloc");
    return p;
}

static double now(void) { /* a vDSO call, no system call */
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

/* ---- one socket, any number of requests on it ---- */

struct sock {
    int fd;
    uint32_t port;
};

static void sock_open(struct sock *s) {
    s->fd = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (s->fd < 0) fail("socket");
    struct sockaddr_nl sa = {.nl_family = AF_NETLINK};
    if (bind(s->fd, (struct sockaddr *)&sa, sizeof sa) < 0) fail("bind");
    socklen_t len = sizeof sa;
    if (getsockname(s->fd, (struct sockaddr *)&sa, &len) < 0) fail("getsockname");
    s->port = sa.nl_pid;
}

static void wait_for(int fd, short events) {
    struct pollfd p = {.fd = fd, .events = events};
    polls++;
    while (poll(&p, 1, WAIT_MS) < 0)
        if (errno != EINTR) fail("poll");
}

/* What is still queued after an answer that ended in an error, so that
 * the next request on the socket reads only its own answer. */
static void drain(int fd) {
    unsigned char byte;
    while (recv(fd, &byte, sizeof byte, MSG_DONTWAIT | MSG_TRUNC) >= 0 || errno == EINTR) {
    }
}

typedef void (*sink)(const struct nlmsghdr *m, void *arg);

/* Sends req and hands each data message of its answer to each; gives 0, or
 * the kernel's error number when it answers with one. */
static int ask(const struct sock *s, void *req, uint32_t len, sink each, void *arg) {
    struct nlmsghdr *h = req;
    h->nlmsg_len = len;
    h->nlmsg_seq = ++seq;
    struct sockaddr_nl kernel = {.nl_family = AF_NETLINK};
    while (sendto(s->fd, req, len, 0, (struct sockaddr *)&kernel, sizeof kernel) < 0) {
        if (errno == EAGAIN) wait_for(s->fd, POLLOUT);
        else if (errno != EINTR) fail("sendto");
    }
    for (;;) {
        struct sockaddr_nl from;
        socklen_t fl = sizeof from;
        ssize_t n = recvfrom(s->fd, receive, RECEIVE, MSG_TRUNC, (struct sockaddr *)&from, &fl);
        if (n < 0) {
            if (errno == EAGAIN) wait_for(s->fd, POLLIN);
            else if (errno != EINTR) fail("recvfrom");
            continue;
        }
        if (n > RECEIVE) { errno = EMSGSIZE; fail("recvfrom"); }
        int left = (int)n;
        for (const struct nlmsghdr *m = (const void *)receive; NLMSG_OK(m, left); m = NLMSG_NEXT(m, left)) {
            if (m->nlmsg_seq != h->nlmsg_seq || m->nlmsg_pid != s->port) continue;
            if (m->nlmsg_flags & NLM_F_DUMP_INTR) interrupted++;
            if (m->nlmsg_type == NLMSG_DONE) return 0;
            if (m->nlmsg_type == NLMSG_ERROR) {
                int32_t code = 0;
                if (m->nlmsg_len >= NLMSG_LENGTH(sizeof code)) memcpy(&code, NLMSG_DATA(m), sizeof code);
                if (code) drain(s->fd);
                return -code;
            }
            each(m, arg);
            if (!(m->nlmsg_flags & NLM_F_MULTI)) return 0;
        }
    }
}

/* Walks an attribute list: a is each attribute in turn, and len what is left of the list. */
#define EACH_ATTR(a, p, len)                                                       \
    for (const struct rtattr *a = (const void *)(p); (len) >= (int)sizeof *a &&     \
         a->rta_len >= sizeof *a && a->rta_len <= (unsigned)(len);                  \
         (len) -= RTA_ALIGN(a->rta_len), a = (const void *)((const char *)a + RTA_ALIGN(a->rta_len)))

static uint32_t u32(const struct rtattr *a) {
    uint32_t v = 0;
    if (RTA_PAYLOAD(a) >= sizeof v) memcpy(&v, RTA_DATA(a), sizeof v);
    return v;
}

/* ---- what a namespace holds ---- */

struct link {
    int index;
    int veth;
    int parent;   /* IFLA_LINK */
    int has_nsid; /* IFLA_LINK_NETNSID given */
    int32_t nsid;
    long addrs;
};

/* Its links in the dump's order, an index table over them for the
 * addresses and the routes' devices, and the routes' count. */
struct space {
    struct link *links;
    size_t n, cap;
    int *slots; /* open addressing: index -> position + 1 */
    size_t mask;
    long routes, addrs;
};

static size_t slot_of(const struct space *sp, int index) {
    size_t i = ((uint32_t)index * 2654435761u) & sp->mask;
    while (sp->slots[i] && sp->links[sp->slots[i] - 1].index != index) i = (i + 1) & sp->mask;
    return i;
}

static struct link *find(const struct space *sp, int index) {
    size_t i = slot_of(sp, index);
    return sp->slots[i] ? &sp->links[sp->slots[i] - 1] : NULL;
}

static void index_links(struct space *sp) {
    size_t size = 16;
    while (size < 2 * sp->n) size *= 2;
    free(sp->slots);
    sp->slots = calloc(size, sizeof *sp->slots);
    if (!sp->slots) fail("calloc");
    sp->mask = size - 1;
    for (size_t k = 0; k < sp->n; k++) sp->slots[slot_of(sp, sp->links[k].index)] = (int)k + 1;
}

static void take_link(const struct nlmsghdr *m, void *arg) {
    struct space *sp = arg;
    if (m->nlmsg_type != RTM_NEWLINK || m->nlmsg_len < NLMSG_LENGTH(sizeof(struct ifinfomsg))) return;
    const struct ifinfomsg *ifi = NLMSG_DATA(m);
    struct link l = {.index = ifi->ifi_index};
    int len = (int)IFLA_PAYLOAD(m);
    EACH_ATTR(a, IFLA_RTA(ifi), len) {
        switch (a->rta_type & NLA_TYPE_MASK) {
        case IFLA_LINK: l.parent = (int)u32(a); break;
        case IFLA_LINK_NETNSID: l.has_nsid = 1; l.nsid = (int32_t)u32(a); break;
        case IFLA_LINKINFO: {
            int ilen = (int)RTA_PAYLOAD(a);
            EACH_ATTR(i, RTA_DATA(a), ilen)
                if ((i->rta_type & NLA_TYPE_MASK) == IFLA_INFO_KIND && RTA_PAYLOAD(i) == 5 &&
                    memcmp(RTA_DATA(i), "veth", 5) == 0)
                    l.veth = 1;
            break;
        }
        }
    }
    if (sp->n == sp->cap) sp->links = grow(sp->links, &sp->cap, sizeof *sp->links);
    sp->links[sp->n++] = l;
}

static void take_addr(const struct nlmsghdr *m, void *arg) {
    struct space *sp = arg;
    if (m->nlmsg_type != RTM_NEWADDR || m->nlmsg_len < NLMSG_LENGTH(sizeof(struct ifaddrmsg))) return;
    const struct ifaddrmsg *ifa = NLMSG_DATA(m);
    if (ifa->ifa_family != AF_INET) return;
    struct link *l = find(sp, (int)ifa->ifa_index);
    if (l) l->addrs++;
    sp->addrs++;
}

struct one {
    int found;
};
static void take_one(const struct nlmsghdr *m, void *arg) {
    ((struct one *)arg)->found = m->nlmsg_type == RTM_NEWLINK;
}

struct linkreq {
    struct nlmsghdr h;
    struct ifinfomsg ifi;
    struct rtattr mask_attr;
    uint32_t mask;
};

/* The link dump (index 0), or one link by its index. */
static int ask_link(const struct sock *s, int index, sink each, void *arg) {
    struct linkreq r = {.h.nlmsg_type = RTM_GETLINK,
                        .h.nlmsg_flags = index ? NLM_F_REQUEST : NLM_F_REQUEST | NLM_F_DUMP,
                        .ifi = {.ifi_family = AF_UNSPEC, .ifi_index = index},
                        .mask_attr = {.rta_len = RTA_LENGTH(sizeof(uint32_t)), .rta_type = IFLA_EXT_MASK},
                        .mask = RTEXT_FILTER_VF};
    return ask(s, &r, sizeof r, each, arg);
}

/* The devices the routes name that the link dump does not hold (a link
 * made since: on a host that holds still, none), each asked for once the
 * dump has ended. */
struct route_pass {
    struct space *sp;
    int *missing;
    size_t n, cap;
};
static void take_route(const struct nlmsghdr *m, void *arg) {
    struct route_pass *p = arg;
    if (m->nlmsg_type != RTM_NEWROUTE || m->nlmsg_len < NLMSG_LENGTH(sizeof(struct rtmsg))) return;
    const struct rtmsg *rt = NLMSG_DATA(m);
    if (rt->rtm_family != AF_INET || (rt->rtm_flags & RTM_F_CLONED) || rt->rtm_table != RT_TABLE_MAIN) return;
    int oif = 0, len = (int)RTM_PAYLOAD(m);
    EACH_ATTR(a, RTM_RTA(rt), len)
        if ((a->rta_type & NLA_TYPE_MASK) == RTA_OIF) oif = (int)u32(a);
    p->sp->routes++;
    if (!oif || find(p->sp, oif)) return;
    for (size_t k = 0; k < p->n; k++)
        if (p->missing[k] == oif) return;
    if (p->n == p->cap) p->missing = grow(p->missing, &p->cap, sizeof *p->missing);
    p->missing[p->n++] = oif;
}

static void read_links(const struct sock *s, struct space *sp) {
    sp->n = 0;
    sp->routes = sp->addrs = 0;
    if (ask_link(s, 0, take_link, sp)) fail("link dump");
    index_links(sp);
}

static void read_addresses(const struct sock *s, struct space *sp) {
    struct {
        struct nlmsghdr h;
        struct ifaddrmsg a;
    } r = {.h = {.nlmsg_type = RTM_GETADDR, .nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP}, .a.ifa_family = AF_INET};
    if (ask(s, &r, sizeof r, take_addr, sp)) fail("address dump");
}

static void read_routes(const struct sock *s, struct space *sp) {
    struct {
        struct nlmsghdr h;
        struct rtmsg m;
    } r = {.h = {.nlmsg_type = RTM_GETROUTE, .nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP}, .m.rtm_family = AF_INET};
    struct route_pass pass = {.sp = sp};
    if (ask(s, &r, sizeof r, take_route, &pass)) fail("route dump");
    for (size_t k = 0; k < pass.n; k++) {
        struct one o = {0};
        ask_link(s, pass.missing[k], take_one, &o);
        lookups++;
    }
    free(pass.missing);
}

static void take_nsid(const struct nlmsghdr *m, void *arg) {
    if (m->nlmsg_type != RTM_NEWNSID || m->nlmsg_len < NLMSG_LENGTH(sizeof(struct rtgenmsg))) return;
    int len = (int)(m->nlmsg_len - NLMSG_LENGTH(NLMSG_ALIGN(sizeof(struct rtgenmsg))));
    EACH_ATTR(a, (const char *)NLMSG_DATA(m) + NLMSG_ALIGN(sizeof(struct rtgenmsg)), len)
        if ((a->rta_type & NLA_TYPE_MASK) == NETNSA_NSID) *(int32_t *)arg = (int32_t)u32(a);
}

/* The id the namespace of s gives the namespace behind fd (-1: none yet);
 * 0 when the kernel answers with one, else its error (fd is no namespace). */
static int ask_nsid(const struct sock *s, int fd, int32_t *id) {
    struct {
        struct nlmsghdr h;
        struct rtgenmsg g;
        unsigned char pad[3];
        struct rtattr a;
        uint32_t fd;
    } r = {.h = {.nlmsg_type = RTM_GETNSID, .nlmsg_flags = NLM_F_REQUEST},
           .g.rtgen_family = AF_UNSPEC,
           .a = {.rta_len = RTA_LENGTH(sizeof(uint32_t)), .rta_type = NETNSA_FD},
           .fd = (uint32_t)fd};
    *id = NETNSA_NSID_NOT_ASSIGNED;
    return ask(s, &r, sizeof r, take_nsid, id);
}

/* ---- the named namespaces ---- */

static int by_name(const void *a, const void *b) { return strcmp(*(char *const *)a, *(char *const *)b); }

static char **read_entries(size_t *count) {
    static unsigned char buf[65536];
    char **v = NULL;
    size_t n = 0, cap = 0;
    *count = 0;
    int d = openat(AT_FDCWD, NETNS_DIR, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (d < 0) return NULL;
    for (;;) {
        long got = syscall(SYS_getdents64, d, buf, sizeof buf);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        for (long off = 0; off < got;) {
            unsigned short reclen;
            memcpy(&reclen, buf + off + 16, sizeof reclen);
            const char *name = (const char *)buf + off + 19;
            off += reclen;
            if (!strcmp(name, ".") || !strcmp(name, "..")) continue;
            if (n == cap) v = grow(v, &cap, sizeof *v);
            if (!(v[n++] = strdup(name))) fail("strdup");
        }
    }
    close(d);
    qsort(v, n, sizeof *v, by_name);
    *count = n;
    return v;
}

/* An entry is opened only when it is a namespace file, asked before the
 * open and of the descriptor after it, as lsnet does. */
static int open_entry(const char *name) {
    char path[sizeof NETNS_DIR + 256];
    snprintf(path, sizeof path, NETNS_DIR "%s", name);
    struct statfs fs;
    if (statfs(path, &fs) < 0 || fs.f_type != NSFS_MAGIC) return -1;
    int fd = openat(AT_FDCWD, path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0 && (fstatfs(fd, &fs) < 0 || fs.f_type != NSFS_MAGIC)) {
        close(fd);
        return -1;
    }
    return fd;
}

/* Whether start veth l has its partner's namespace in the entry of id id
 * (the start namespace itself when is_start). */
static int aims_at(const struct link *l, int answered, int32_t id, int is_start) {
    if (!l->veth) return 0;
    return l->has_nsid ? answered && id >= 0 && l->nsid == id : is_start;
}

int main(int argc, char **argv) {
    if (argc == 2 && !strcmp(argv[1], "-v")) verbose = 1;
    else if (argc != 1) {
        fputs("usage: floor_direct [-v]\n", stderr);
        return 2;
    }
    double t0 = now();
    int start = openat(AT_FDCWD, "/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (start < 0) fail("the start namespace");

    struct sock s;
    sock_open(&s);
    struct space home = {0};
    read_links(&s, &home);
    if (home.n) read_addresses(&s, &home);
    read_routes(&s, &home);
    close(s.fd);
    size_t veths = 0;
    for (size_t k = 0; k < home.n; k++) veths += home.links[k].veth;
    records += (long)home.n + home.addrs + home.routes + (long)veths;
    double t1 = now();

    /* done[k]: start link k has had its partner's namespace visited, so a
     * later entry of the same id (or a second name of the start namespace)
     * is not entered again for it. */
    char *done = calloc(home.n + 1, 1);
    long partners = 0, visits = 0, seen_links = (long)home.n, seen_addrs = home.addrs,
         seen_routes = home.routes;
    size_t n = 0;
    double t_visits = 0;
    if (veths) {
        char **names = read_entries(&n);
        struct stat self;
        if (fstat(start, &self) < 0) fail("fstat");
        s.fd = -1;
        int probed = 0;
        struct space there = {0};
        for (size_t e = 0; e < n; e++) {
            int fd = open_entry(names[e]);
            if (fd < 0) continue;
            if (s.fd < 0) sock_open(&s);
            int32_t id;
            int answered = ask_nsid(&s, fd, &id) == 0, is_start = 0;
            struct stat st;
            if (answered) is_start = fstat(fd, &st) == 0 && st.st_dev == self.st_dev && st.st_ino == self.st_ino;
            int aimed = 0;
            for (size_t k = 0; k < home.n; k++)
                aimed |= !done[k] && aims_at(&home.links[k], answered, id, is_start);
            if (!aimed) {
                close(fd);
                continue;
            }
            double tv = now();
            if (!probed) { /* may the thread change namespaces at all */
                if (setns(start, CLONE_NEWNET) < 0) fail("setns");
                probed = 1;
            }
            close(s.fd);
            s.fd = -1;
            if (setns(fd, CLONE_NEWNET) < 0) fail("setns");
            close(fd);
            visits++;
            struct sock in;
            sock_open(&in);
            read_links(&in, &there);
            seen_links += (long)there.n;
            /* The partners here: the link at each aiming veth's IFLA_LINK,
             * if it is a veth whose own IFLA_LINK is that veth's index. */
            int any = 0, ask_id = 0;
            for (size_t k = 0; k < home.n; k++) {
                const struct link *l = &home.links[k];
                if (done[k] || !aims_at(l, answered, id, is_start)) continue;
                const struct link *p = find(&there, l->parent);
                if (p && p->veth && p->parent == l->index) {
                    any = 1;
                    ask_id |= p->has_nsid;
                }
            }
            int32_t start_id = NETNSA_NSID_NOT_ASSIGNED;
            if (any) {
                if (ask_id && ask_nsid(&in, start, &start_id)) start_id = NETNSA_NSID_NOT_ASSIGNED;
                read_addresses(&in, &there);
                read_routes(&in, &there);
                seen_addrs += there.addrs;
                seen_routes += there.routes;
            }
            close(in.fd);
            if (setns(start, CLONE_NEWNET) < 0) fail("setns back");
            for (size_t k = 0; k < home.n; k++) {
                const struct link *l = &home.links[k];
                if (done[k] || !aims_at(l, answered, id, is_start)) continue;
                done[k] = 1;
                const struct link *p = find(&there, l->parent);
                if (p && p->veth && p->parent == l->index && (!p->has_nsid || p->nsid == start_id)) {
                    partners++;
                    /* the partner's addresses, then its namespace's links
                     * with theirs, then its routes */
                    records += p->addrs + (long)there.n + there.addrs + there.routes;
                }
            }
            t_visits += now() - tv;
        }
        if (s.fd >= 0) close(s.fd);
        for (size_t e = 0; e < n; e++) free(names[e]);
        free(names);
    }
    double t2 = now();
    struct termios tio;
    ioctl(1, TCGETS, &tio); /* the colour decision, made as the report is written */
    close(start);
    char line[32]; /* one write, and none of stdio's own calls */
    int len = snprintf(line, sizeof line, "%ld\n", records);
    if (write(1, line, (size_t)len) != len) fail("write");
    if (verbose) {
        fprintf(stderr, "start namespace's dumps %10.2f ms\n", (t1 - t0) * 1e3);
        fprintf(stderr, "names of %zu entries %13.2f ms\n", n, (t2 - t1 - t_visits) * 1e3);
        fprintf(stderr, "visits %27.2f ms\n", t_visits * 1e3);
        fprintf(stderr, "total %28.2f ms\n", (t2 - t0) * 1e3);
        fprintf(stderr,
                "partners %ld of %zu veth links; visits %ld; links %ld addresses %ld routes %ld; "
                "lookups %ld; polls %ld; interrupted %ld\n",
                partners, veths, visits, seen_links, seen_addrs, seen_routes, lookups, polls, interrupted);
    }
    free(done);
    return 0;
}
