// SPDX-License-Identifier: MIT
// A QEMU TCG plugin that counts the guest instructions a program executes
// under qemu-user, so that the codec's instruction counts can be taken on
// other architectures too:
//
//   qemu-aarch64 -plugin PLUGIN -d plugin PROGRAM ARGS...
//
// prints "instructions: N" on standard error when the program ends. Each
// translated block adds its instruction count to one counter every time it
// runs, inline, without a call into the plugin. Each time the program enters
// a function named InstructionCountMark, it also prints "mark: N", the count
// so far, so that one run can count several stretches of a program.
//
// Debian installs no header for QEMU plugins, so the few declarations of
// QEMU's plugin interface (version 1, as in QEMU 7.2) that this file uses are
// written here.

#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

extern "C" {

using qemu_plugin_id_t = std::uint64_t;
struct qemu_info_t;
struct qemu_plugin_tb;
struct qemu_plugin_insn;
enum qemu_plugin_op { QEMU_PLUGIN_INLINE_ADD_U64 };
enum qemu_plugin_cb_flags { QEMU_PLUGIN_CB_NO_REGS };
using qemu_plugin_vcpu_tb_trans_cb_t = void (*)(qemu_plugin_id_t, qemu_plugin_tb*);
using qemu_plugin_vcpu_udata_cb_t = void (*)(unsigned int, void*);
using qemu_plugin_udata_cb_t = void (*)(qemu_plugin_id_t, void*);

void qemu_plugin_register_vcpu_tb_trans_cb(qemu_plugin_id_t id, qemu_plugin_vcpu_tb_trans_cb_t cb);
void qemu_plugin_register_vcpu_tb_exec_inline(qemu_plugin_tb* tb, qemu_plugin_op op, void* ptr,
                                              std::uint64_t imm);
void qemu_plugin_register_vcpu_tb_exec_cb(qemu_plugin_tb* tb, qemu_plugin_vcpu_udata_cb_t cb,
                                          qemu_plugin_cb_flags flags, void* userdata);
std::size_t qemu_plugin_tb_n_insns(const qemu_plugin_tb* tb);
qemu_plugin_insn* qemu_plugin_tb_get_insn(const qemu_plugin_tb* tb, std::size_t index);
const char* qemu_plugin_insn_symbol(const qemu_plugin_insn* insn);
void qemu_plugin_register_atexit_cb(qemu_plugin_id_t id, qemu_plugin_udata_cb_t cb, void* userdata);
void qemu_plugin_outs(const char* string);

// What QEMU looks up in a plugin: the interface version it was written for,
// and its entry point.
__attribute__((visibility("default"))) extern const int qemu_plugin_version;
__attribute__((visibility("default"))) int qemu_plugin_install(qemu_plugin_id_t id,
                                                               const qemu_info_t* info, int argc,
                                                               char** argv);
}

const int qemu_plugin_version = 1;

namespace {

// qemu-user runs the program's threads on their own host threads; the
// programs counted here have one.
std::uint64_t instructions = 0;

void Print(const char* label) {
    char line[64];
    std::snprintf(line, sizeof line, "%s: %" PRIu64 "\n", label, instructions);
    qemu_plugin_outs(line);
}

void PrintMark(unsigned int /*vcpu*/, void* /*userdata*/) { Print("mark"); }

// Only a block that starts a function can start the mark function: a call
// ends the block before it.
bool StartsTheMark(const qemu_plugin_tb* tb) {
    const char* symbol = qemu_plugin_insn_symbol(qemu_plugin_tb_get_insn(tb, 0));
    return symbol != nullptr && std::strcmp(symbol, "InstructionCountMark") == 0;
}

void CountBlockWhenRun(qemu_plugin_id_t /*id*/, qemu_plugin_tb* tb) {
    qemu_plugin_register_vcpu_tb_exec_inline(tb, QEMU_PLUGIN_INLINE_ADD_U64, &instructions,
                                             qemu_plugin_tb_n_insns(tb));
    if (StartsTheMark(tb)) {
        qemu_plugin_register_vcpu_tb_exec_cb(tb, PrintMark, QEMU_PLUGIN_CB_NO_REGS, nullptr);
    }
}

void PrintCount(qemu_plugin_id_t /*id*/, void* /*userdata*/) { Print("instructions"); }

}  // namespace

int qemu_plugin_install(qemu_plugin_id_t id, const qemu_info_t* /*info*/, int /*argc*/,
                        char** /*argv*/) {
    qemu_plugin_register_vcpu_tb_trans_cb(id, CountBlockWhenRun);
    qemu_plugin_register_atexit_cb(id, PrintCount, nullptr);
    return 0;
}
