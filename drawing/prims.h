// The drawing operations, one per GP0 primitive. Each reads its packet from
// pak (and sspak) and draws into VRAM.
#pragma once

void blockfill();                                          // 0x02
void fs_triangle();                                        // 0x20 flat triangle
void fs_quadrangle();                                      // 0x28 flat quadrangle
void fst_quadrangle(int semi, int raw);                    // 0x2c-0x2f flat textured quadrangle
void gs_triangle();                                        // 0x30 shaded triangle
void gst_triangle();                                       // 0x34 shaded textured triangle
void gs_quadrangle(int semi);                              // 0x38, 0x3a shaded quadrangle
void gst_quadrangle();                                     // 0x3c, 0x3e shaded textured quadrangle
void fs_line();                                            // 0x40 flat line
void gs_line(int semi);                                    // 0x50, 0x52 shaded line
void tile();                                               // 0x60 rectangle
void sprite(int fixed_w, int fixed_h, int semi, int raw);  // 0x64-0x7d
