/* Preloaded into the window program (LD_PRELOAD, ZEB_FRAME_COUNT=file) by
 * the tests that drive it and by zeb-idle: counts the frames it swaps in a
 * file that the caller reads while the program runs. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

typedef struct GLFWwindow GLFWwindow;

static volatile uint64_t* counter;

static void open_counter(void) {
    const char* path = getenv("ZEB_FRAME_COUNT");
    if (!path) return;
    int fd = open(path, O_RDWR | O_CREAT, 0600);
    if (fd < 0) return;
    if (ftruncate(fd, sizeof(uint64_t)) == 0) {
        void* p = mmap(NULL, sizeof(uint64_t), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (p != MAP_FAILED) counter = (volatile uint64_t*)p;
    }
    close(fd);
}

void glfwSwapBuffers(GLFWwindow* window) {
    static void (*real)(GLFWwindow*);
    if (!real) {
        /* through memcpy: ISO C has no cast from an object pointer to a function pointer */
        void* p = dlsym(RTLD_NEXT, "glfwSwapBuffers");
        memcpy(&real, &p, sizeof p);
        open_counter();
    }
    if (counter) __atomic_add_fetch(counter, 1, __ATOMIC_RELAXED);
    real(window);
}
