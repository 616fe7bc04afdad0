// Checks a screenshot for the features of a picture without comparing it
// pixel for pixel: colours in boxes, rows holding a colour (text), counts of
// distinct colours.
//
// usage: shot_check FILE.png CHECK...
//   size W H
//   pixel X Y RRGGBB TOL                    the pixel is that colour
//   like X0 Y0 X1 Y1 RRGGBB TOL PERCENT     at least PERCENT % of the box is that colour
//   unlike X0 Y0 X1 Y1 RRGGBB TOL PERCENT   at least PERCENT % of the box is not
//   colours X0 Y0 X1 Y1 N                   the box has at least N distinct colours
//   rows X0 Y0 X1 Y1 RRGGBB TOL N           at least N rows of the box hold that colour
// Boxes include both corners; TOL is the largest difference allowed in each
// channel. Every check is made; the status is 1 if any failed, 2 on bad use.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

struct Picture {
  unsigned w = 0, h = 0;
  std::vector<unsigned char> rgb;
  unsigned at(unsigned x, unsigned y) const {
    const unsigned char *p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
    return p[0] << 16 | p[1] << 8 | p[2];
  }
};

[[noreturn]] void usage(const std::string &why) {
  fprintf(stderr, "shot_check: %s\n", why.c_str());
  exit(2);
}

Picture load(const char *file) {
  png_image image;
  memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, file)) usage(std::string(file) + ": " + image.message);
  image.format = PNG_FORMAT_RGB;
  Picture p;
  p.w = image.width;
  p.h = image.height;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr))
    usage(std::string(file) + ": " + image.message);
  return p;
}

bool near(unsigned a, unsigned b, unsigned tol) {
  for (int s = 0; s < 24; s += 8) {
    int d = static_cast<int>(a >> s & 0xff) - static_cast<int>(b >> s & 0xff);
    if (static_cast<unsigned>(d < 0 ? -d : d) > tol) return false;
  }
  return true;
}

class Args {
 public:
  Args(int argc, char **argv) : argc_(argc), argv_(argv) {}
  bool more() const { return i_ < argc_; }
  std::string word() {
    if (!more()) usage("a check is missing arguments");
    return argv_[i_++];
  }
  unsigned number(int base = 10) {
    std::string s = word();
    char *end = nullptr;
    unsigned long v = strtoul(s.c_str(), &end, base);
    if (s.empty() || *end || v > 0xffffffu) usage("not a number: " + s);
    return static_cast<unsigned>(v);
  }
  unsigned colour() { return number(16); }

 private:
  int argc_;
  char **argv_;
  int i_ = 2;
};

struct Box {
  unsigned x0, y0, x1, y1;
};

Box box(Args &a, const Picture &p) {
  Box b{a.number(), a.number(), a.number(), a.number()};
  if (b.x0 > b.x1 || b.y0 > b.y1 || b.x1 >= p.w || b.y1 >= p.h)
    usage("box " + std::to_string(b.x0) + "," + std::to_string(b.y0) + " - " + std::to_string(b.x1) + "," +
          std::to_string(b.y1) + " is not inside the " + std::to_string(p.w) + "x" + std::to_string(p.h) +
          " picture");
  return b;
}

// Percentage of the box whose pixels are near c.
double share(const Picture &p, const Box &b, unsigned c, unsigned tol) {
  unsigned n = 0;
  for (unsigned y = b.y0; y <= b.y1; y++)
    for (unsigned x = b.x0; x <= b.x1; x++) n += near(p.at(x, y), c, tol);
  return 100.0 * n / ((b.x1 - b.x0 + 1.0) * (b.y1 - b.y0 + 1.0));
}

std::string rgbhex(unsigned c) {
  char s[8];
  snprintf(s, sizeof s, "%06x", c);
  return s;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) usage("usage: shot_check FILE.png CHECK...");
  const Picture p = load(argv[1]);
  Args a(argc, argv);
  int failed = 0;
  auto fail = [&](const std::string &what) {
    printf("FAILED: %s\n", what.c_str());
    failed = 1;
  };
  while (a.more()) {
    const std::string check = a.word();
    if (check == "size") {
      unsigned w = a.number(), h = a.number();
      if (p.w != w || p.h != h)
        fail("size: expected " + std::to_string(w) + "x" + std::to_string(h) + ", found " +
             std::to_string(p.w) + "x" + std::to_string(p.h));
    } else if (check == "pixel") {
      unsigned x = a.number(), y = a.number(), c = a.colour(), tol = a.number();
      if (x >= p.w || y >= p.h) usage("pixel outside the picture");
      if (!near(p.at(x, y), c, tol))
        fail("pixel " + std::to_string(x) + "," + std::to_string(y) + ": expected " + rgbhex(c) + " +-" +
             std::to_string(tol) + ", found " + rgbhex(p.at(x, y)));
    } else if (check == "like" || check == "unlike") {
      Box b = box(a, p);
      unsigned c = a.colour(), tol = a.number(), percent = a.number();
      double s = share(p, b, c, tol);
      if (check == "unlike") s = 100.0 - s;
      if (s < percent) {
        char text[200];
        snprintf(text, sizeof text, "%s %u,%u - %u,%u %s: expected at least %u%%, found %.1f%%",
                 check.c_str(), b.x0, b.y0, b.x1, b.y1, rgbhex(c).c_str(), percent, s);
        fail(text);
      }
    } else if (check == "colours") {
      Box b = box(a, p);
      unsigned n = a.number();
      std::set<unsigned> seen;
      for (unsigned y = b.y0; y <= b.y1; y++)
        for (unsigned x = b.x0; x <= b.x1; x++) seen.insert(p.at(x, y));
      if (seen.size() < n)
        fail("colours " + std::to_string(b.x0) + "," + std::to_string(b.y0) + " - " + std::to_string(b.x1) +
             "," + std::to_string(b.y1) + ": expected at least " + std::to_string(n) + ", found " +
             std::to_string(seen.size()));
    } else if (check == "rows") {
      Box b = box(a, p);
      unsigned c = a.colour(), tol = a.number(), n = a.number();
      unsigned rows = 0;
      for (unsigned y = b.y0; y <= b.y1; y++) {
        bool hit = false;
        for (unsigned x = b.x0; x <= b.x1 && !hit; x++) hit = near(p.at(x, y), c, tol);
        rows += hit;
      }
      if (rows < n)
        fail("rows " + std::to_string(b.x0) + "," + std::to_string(b.y0) + " - " + std::to_string(b.x1) +
             "," + std::to_string(b.y1) + " holding " + rgbhex(c) + ": expected at least " +
             std::to_string(n) + ", found " + std::to_string(rows));
    } else {
      usage("unknown check " + check);
    }
  }
  if (!failed) printf("%s: every check passed\n", argv[1]);
  return failed;
}
