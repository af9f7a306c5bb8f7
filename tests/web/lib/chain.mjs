// What the chain looks like: the spring model's positions frame by frame, and checks of a
// picture against them, with the slack that polygon edges and anti-aliasing need.

// One frame's step of a spring body toward its anchor, in single precision as the program
// computes it: the test's oracle for where the discs are after n frames.
function step(body, targetX, targetY) {
  const f = Math.fround;
  const stiffness = f(0.2);
  const damping = f(0.7);
  const mass = f(2);
  const gravity = f(6);
  body.vx = f(f(body.vx + f(f(f(targetX - body.x) * stiffness) / mass)) * damping);
  body.x = f(body.x + body.vx);
  const forceY = f(f(f(targetY - body.y) * stiffness) + gravity);
  body.vy = f(f(body.vy + f(forceY / mass)) * damping);
  body.y = f(body.y + body.vy);
}

// Lead and trail centres after each of the first `frames` frames, with the target at (0, 0)
// and both bodies starting at rest at (0, 100).
export function startPositions(frames) {
  const lead = { x: 0, y: 100, vx: 0, vy: 0 };
  const trail = { x: 0, y: 100, vx: 0, vy: 0 };
  const positions = [];
  for (let i = 0; i < frames; ++i) {
    step(lead, 0, 0);
    step(trail, lead.x, lead.y);
    positions.push({ lead: { x: lead.x, y: lead.y }, trail: { x: trail.x, y: trail.y } });
  }
  return positions;
}

export const at = (image, x, y) => {
  const i = (y * image.width + x) * 4;
  return [image.data[i], image.data[i + 1], image.data[i + 2]];
};
export const brightness = (image, x, y) => Math.max(...at(image, x, y));
export const isGrey = ([r, g, b], level, tolerance = 3) =>
  [r, g, b].every((c) => Math.abs(c - level) <= tolerance);
const contains = (image, x, y) => x >= 0 && y >= 0 && x < image.width && y < image.height;
const dark = (image, x, y) => brightness(image, x, y) < 60;

// The bounding box of the dark pixels (the discs on the grey background).
export function darkArea(image) {
  const box = { left: image.width, right: -1, top: image.height, bottom: -1 };
  for (let y = 0; y < image.height; ++y)
    for (let x = 0; x < image.width; ++x)
      if (dark(image, x, y)) {
        box.left = Math.min(box.left, x);
        box.right = Math.max(box.right, x);
        box.top = Math.min(box.top, y);
        box.bottom = Math.max(box.bottom, y);
      }
  return box;
}

// Empty if the picture shows the discs of radius 20 centred at lead and trail (within two
// pixels), clipped by the canvas; otherwise what differs.
export function discsMismatch(image, lead, trail) {
  const clampX = (x) => Math.min(Math.max(Math.round(x), 0), image.width - 1);
  const clampY = (y) => Math.min(Math.max(Math.round(y), 0), image.height - 1);
  const box = darkArea(image);
  const expected = {
    left: clampX(Math.min(lead.x, trail.x) - 20),
    right: clampX(Math.max(lead.x, trail.x) + 19),
    top: clampY(Math.min(lead.y, trail.y) - 20),
    bottom: clampY(Math.max(lead.y, trail.y) + 19),
  };
  const off = Object.keys(expected).filter((side) => Math.abs(box[side] - expected[side]) > 2);
  return off.length
    ? `dark area spans x ${box.left}..${box.right}, y ${box.top}..${box.bottom}, expected x ` +
        `${expected.left}..${expected.right}, y ${expected.top}..${expected.bottom}`
    : '';
}

// Empty if the picture shows the chain at rest below the anchor (p, q): the lead disc centred
// at (p, q + 30), the trail disc at (p, q + 60), both 40 pixels across, with light vertical
// lines from the anchor to the lead's centre and on to the trail's centre. Otherwise what
// differs.
export function chainMismatch(image, p, q) {
  const problems = [];
  const report = (what, x, y) => problems.push(`${what} at (${x}, ${y})`);
  const area = discsMismatch(image, { x: p, y: q + 30 }, { x: p, y: q + 60 });
  if (area) problems.push(area);

  // Two discs, not one blob: solid at both centres' sides, background in the waist.
  const side = p + 10 < image.width ? p + 10 : p - 10;
  for (const y of [q + 30, q + 60])
    if (contains(image, side, y) && !dark(image, side, y)) report('no disc', side, y);
  for (const x of [p - 18, p + 18])
    if (contains(image, x, q + 45) && !isGrey(at(image, x, q + 45), 204, 10))
      report('no background between the discs', x, q + 45);

  // Anti-aliased one-pixel vertical lines: lighter than the grey above the lead disc, far
  // lighter than the discs they cross, and nothing below the trail's centre.
  const brightestNearAnchorColumn = (y) => {
    let brightest = -1;
    for (let x = p - 2; x <= p + 1; ++x) if (contains(image, x, y)) brightest = Math.max(brightest, brightness(image, x, y));
    return brightest;
  };
  const lineRows = [
    [3, 215, 255], [7, 215, 255], [15, 100, 255], [25, 100, 255],
    [35, 100, 255], [50, 100, 255], [70, 0, 59],
  ];
  for (const [dy, atLeast, atMost] of lineRows) {
    const seen = brightestNearAnchorColumn(q + dy);
    if (seen >= 0 && (seen < atLeast || seen > atMost))
      report(atMost < 255 ? "light below the trail's centre" : 'no light line', p, q + dy);
  }
  // Thin and vertical: the disc stays dark a few pixels to either side of the line.
  for (const x of [p - 4, p + 3])
    for (const dy of [20, 50])
      if (contains(image, x, q + dy) && !dark(image, x, q + dy)) report('line not thin and vertical', x, q + dy);
  return problems.join('; ');
}

// The picture at a lower scale, each pixel the mean of a factor x factor block.
export function downscale(image, factor) {
  const width = image.width / factor;
  const height = image.height / factor;
  const data = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x)
      for (let c = 0; c < 4; ++c) {
        let sum = 0;
        for (let dy = 0; dy < factor; ++dy)
          for (let dx = 0; dx < factor; ++dx)
            sum += image.data[((y * factor + dy) * image.width + x * factor + dx) * 4 + c];
        data[(y * width + x) * 4 + c] = Math.round(sum / (factor * factor));
      }
  return { width, height, data };
}
