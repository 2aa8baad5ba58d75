// Which orbit kernel the page runs. Each build comes as two modules: NAME.js
// with the plain kernel (SIMD128, Dekker's exact products) and
// NAME-relaxed.js with the fused one (relaxed SIMD's f64x2.relaxed_madd).
// The fused kernel's exact products need a multiply-add rounded once, which
// relaxed SIMD lets an engine do either way; so the relaxed module is
// loaded only where the engine takes relaxed SIMD at all (WebKit refuses
// any module with it) and a product at start shows it fused, both lanes.
// Anything else runs the plain module, which draws the same bits.
//   window.kolvaroKernel.fused     whether the fused kernel runs
//   window.kolvaroKernel.why       why (for the status line)
//   window.kolvaroKernel.module(NAME)  the module to load for build NAME
//   window.kolvaroKernel.line()    the kernel, and why, for the status line
//   window.kolvaroKernel.fallBack(WHY)  the plain kernel from now on
// For tests, ?kernel-check=refused (as if relaxed SIMD were refused) or
// =unfused (as if the product came out unfused) takes the plain kernel;
// nothing makes the page take the fused one where it does not fuse.
'use strict';
(() => {
  // (func (param f64 f64 f64) (result f64)): both lanes of
  // relaxed_madd(splat a, splat b, splat c), added.
  const kProbe = new Uint8Array([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,  // magic, version
    0x01, 0x08, 0x01, 0x60, 0x03, 0x7c, 0x7c, 0x7c, 0x01, 0x7c,  // type
    0x03, 0x02, 0x01, 0x00,  // function
    0x07, 0x05, 0x01, 0x01, 0x66, 0x00, 0x00,  // export "f"
    0x0a, 0x22, 0x01, 0x20, 0x01, 0x01, 0x7b,  // code: one v128 local
    0x20, 0x00, 0xfd, 0x14, 0x20, 0x01, 0xfd, 0x14, 0x20, 0x02, 0xfd, 0x14,  // splats
    0xfd, 0x87, 0x02,  // f64x2.relaxed_madd
    0x21, 0x03, 0x20, 0x03, 0xfd, 0x21, 0x00, 0x20, 0x03, 0xfd, 0x21, 0x01,  // lanes
    0xa0, 0x0b,  // f64.add, end
  ]);
  // (1 + 2^-30)^2 - (1 + 2^-29) is 2^-60 rounded once and 0 rounded twice.
  // The inputs are arguments, made at run time: nothing can fold them.
  const a = 1 + 2 ** -30;
  const fusedSum = 2 * 2 ** -60;

  function choose() {
    const forced = new URLSearchParams(location.search).get('kernel-check');
    const plain = (why) => ({ fused: false, why });
    if (forced === 'refused' || !WebAssembly.validate(kProbe)) {
      return plain('the browser does not take relaxed SIMD');
    }
    let sum;
    try {
      const probe = new WebAssembly.Instance(new WebAssembly.Module(kProbe));
      sum = probe.exports.f(a, a, -(1 + 2 ** -29));
    } catch (e) {
      return plain(`relaxed SIMD would not run (${e.message || e})`);
    }
    if (forced === 'unfused') sum = 0;
    if (sum !== fusedSum) return plain('its relaxed multiply-add is not fused here');
    return { fused: true, why: 'relaxed SIMD, fused here' };
  }

  let choice = choose();
  window.kolvaroKernel = {
    get fused() { return choice.fused; },
    get why() { return choice.why; },
    // A fused module that passed the checks and still would not load
    // (cut short, or an engine that validates more than the probe): the
    // plain one runs instead, and the status line says why.
    fallBack: (why) => { choice = { fused: false, why }; },
    module: (name) => (choice.fused ? `${name}-relaxed` : name),
    line: () => (choice.fused ? `the fused multiply-add kernel (${choice.why})`
                              : `the plain kernel, no fused multiply-add: ${choice.why}`),
  };
})();
