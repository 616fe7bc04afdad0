// Drawing operations, one per GP0 primitive.
#include "drawing/prims.h"

void blockfill() {}                 // drawn by the rasteriser to come
void fs_triangle() {}               // drawn by the rasteriser to come
void fs_quadrangle() {}             // drawn by the rasteriser to come
void fst_quadrangle(int, int) {}    // drawn by the rasteriser to come
void gs_triangle() {}               // drawn by the rasteriser to come
void gst_triangle() {}              // drawn by the rasteriser to come
void gs_quadrangle(int) {}          // drawn by the rasteriser to come
void gst_quadrangle() {}            // drawn by the rasteriser to come
void fs_line() {}                   // drawn by the rasteriser to come
void gs_line(int) {}                // drawn by the rasteriser to come
void tile() {}                      // drawn by the rasteriser to come
void sprite(int, int, int, int) {}  // drawn by the rasteriser to come
