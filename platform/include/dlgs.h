// Identifiers of the standard dialog controls, as the Windows header names
// them; the comparison dialog reuses them for its own controls.
#ifndef GLYPHMERE_PLATFORM_DLGS_H
#define GLYPHMERE_PLATFORM_DLGS_H

#define psh1 0x0400
#define psh2 0x0401
#define chx1 0x0410
#define cmb1 0x0470
#define edt1 0x0480
#define edt2 0x0481

#endif  // GLYPHMERE_PLATFORM_DLGS_H
