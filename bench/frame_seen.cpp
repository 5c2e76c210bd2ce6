// The first frame seen from outside the process: watches the X server's damage on the screen and,
// after each batch of it, compares Xvfb's framebuffer with the settled image of the window
// awaited. A line "NAME" on standard input awaits NAME's window: it answers "armed NAME", and
// then "seen NAME NS" once the screen shows NAME's settled image (NS: CLOCK_MONOTONIC when the
// screen was read, comparable with the process starts and reports that bench/run notes). It
// prints "ready" once it watches, and ends with the display or its input.
//
//   frame_seen FRAMEBUFFER OFFSET STRIDE NAME=REFERENCE...
//
// FRAMEBUFFER is Xvfb's -fbdir file, its pixels OFFSET bytes in, STRIDE bytes a row. A REFERENCE
// file is a line "x y width height" and then the settled image there, 4 bytes a pixel as in the
// framebuffer (blue, green, red), whose fourth byte is 1 where the pixel counts and 0 where it
// does not (the clock's digits).
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// The DAMAGE extension's requests, by hand: libxcb-damage is not installed with the rest of xcb.
xcb_extension_t damageExtension = {"DAMAGE", 0};
constexpr uint8_t QueryVersion = 0;
constexpr uint8_t Create = 1;
constexpr uint8_t ReportRawRectangles = 0;  // an event for every drawing, none to acknowledge

struct QueryVersionRequest {
  uint8_t major, minor;
  uint16_t length;
  uint32_t clientMajor, clientMinor;
};

struct CreateRequest {
  uint8_t major, minor;
  uint16_t length;
  uint32_t damage, drawable;
  uint8_t level, pad[3];
};

template <typename Request>
unsigned Send(xcb_connection_t* x, uint8_t opcode, Request& request, bool hasReply) {
  const xcb_protocol_request_t kind = {2, &damageExtension, opcode, !hasReply};
  iovec parts[4];
  parts[2].iov_base = &request;
  parts[2].iov_len = sizeof request;
  parts[3].iov_base = nullptr;
  parts[3].iov_len = 0;
  return xcb_send_request(x, XCB_REQUEST_CHECKED, parts + 2, &kind);
}

[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "frame_seen: %s\n", what.c_str());
  std::exit(1);
}

long long Now() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

struct Reference {
  std::string name;
  int x, y, width, height;
  std::vector<uint32_t> pixels;  // the top byte: whether the pixel counts
};

Reference Read(const std::string& argument) {
  const auto equals = argument.find('=');
  if (equals == std::string::npos) Fail("not NAME=REFERENCE: " + argument);
  Reference reference{argument.substr(0, equals), 0, 0, 0, 0, {}};
  std::ifstream file(argument.substr(equals + 1), std::ios::binary);
  file >> reference.x >> reference.y >> reference.width >> reference.height;
  file.get();
  reference.pixels.resize(static_cast<std::size_t>(reference.width) *
                          static_cast<std::size_t>(reference.height));
  file.read(reinterpret_cast<char*>(reference.pixels.data()),
            static_cast<std::streamsize>(4 * reference.pixels.size()));
  if (!file) Fail("cannot read " + argument);
  return reference;
}

// Whether the screen shows the reference's image wherever it counts.
bool Shows(const unsigned char* screen, std::size_t stride, const Reference& reference) {
  const uint32_t* expected = reference.pixels.data();
  for (int row = 0; row < reference.height; ++row) {
    const auto* line = reinterpret_cast<const uint32_t*>(
        screen + static_cast<std::size_t>(reference.y + row) * stride +
        4 * static_cast<std::size_t>(reference.x));
    for (int column = 0; column < reference.width; ++column, ++expected) {
      if ((*expected >> 24) != 0 && ((line[column] ^ *expected) & 0xFFFFFF) != 0) return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) Fail("usage: frame_seen FRAMEBUFFER OFFSET STRIDE NAME=REFERENCE...");
  const int fd = open(argv[1], O_RDONLY);
  struct stat size {};
  if (fd < 0 || fstat(fd, &size) != 0) Fail(std::string("cannot open ") + argv[1]);
  const auto* file = static_cast<const unsigned char*>(
      mmap(nullptr, static_cast<std::size_t>(size.st_size), PROT_READ, MAP_SHARED, fd, 0));
  if (file == MAP_FAILED) Fail(std::string("cannot map ") + argv[1]);
  const unsigned char* screen = file + std::atol(argv[2]);
  const auto stride = static_cast<std::size_t>(std::atol(argv[3]));
  std::vector<Reference> references;
  for (int i = 4; i < argc; ++i) references.push_back(Read(argv[i]));

  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) Fail("cannot connect to the display");
  const xcb_query_extension_reply_t* damage = xcb_get_extension_data(x, &damageExtension);
  if (damage == nullptr || !damage->present) Fail("the X server has no DAMAGE extension");
  QueryVersionRequest version{0, QueryVersion, 0, 1, 1};
  free(xcb_wait_for_reply(x, Send(x, QueryVersion, version, true), nullptr));
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  // On the root window: every drawing on the screen, whichever window it is in.
  CreateRequest create{0, Create, 0, xcb_generate_id(x), root, ReportRawRectangles, {}};
  if (xcb_generic_error_t* error = xcb_request_check(x, {Send(x, Create, create, false)})) {
    Fail("DamageCreate failed with error " + std::to_string(error->error_code));
  }
  std::puts("ready");
  std::fflush(stdout);

  const Reference* awaited = nullptr;
  pollfd sources[2] = {{xcb_get_file_descriptor(x), POLLIN, 0}, {0, POLLIN, 0}};
  while (true) {
    bool drawn = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(x)) {
      drawn = true;
      free(event);
    }
    // Once the whole batch is in: the screen is compared once it has been drawn.
    if (drawn && awaited != nullptr) {
      const long long read = Now();
      if (Shows(screen, stride, *awaited)) {
        std::printf("seen %s %lld\n", awaited->name.c_str(), read);
        std::fflush(stdout);
        awaited = nullptr;
      }
    }
    if (xcb_connection_has_error(x)) return 0;  // the display has gone
    if (poll(sources, 2, -1) < 0) Fail("poll failed");
    if (sources[1].revents != 0) {
      std::string name;
      if (!std::getline(std::cin, name)) return 0;
      awaited = nullptr;
      for (const Reference& reference : references) {
        if (reference.name == name) awaited = &reference;
      }
      if (awaited == nullptr) Fail("no settled image of " + name);
      std::printf("armed %s\n", name.c_str());
      std::fflush(stdout);
    }
  }
}
