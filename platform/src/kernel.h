// The kernel service's own calls for the rest of the layer: the process's
// command line as main() received it, kept for the toolkit (which wants argc
// and argv for the life of its application object).
#ifndef GLYPHMERE_PLATFORM_KERNEL_H
#define GLYPHMERE_PLATFORM_KERNEL_H

namespace glyphmere {

void SetProcessArguments(int argc, char** argv);
int& ProcessArgc();
char** ProcessArgv();

}  // namespace glyphmere

#endif  // GLYPHMERE_PLATFORM_KERNEL_H
