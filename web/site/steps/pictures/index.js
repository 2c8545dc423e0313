// Pictures of the algorithms at work, drawn beside the variables at each step
// of the step mode: one module per exercise, which reads the variables it
// declares from the snapshot (web/steps/records.mjs) and the files of the
// working directory as the program has written them so far, and draws that
// alone. Nothing is kept from one step to the next, and nothing is worked
// out that the program has not: a picture shows the state the program holds,
// so stepping back, or a changed program, is drawn as it is.
//
// Until the program sets a variable, it holds whatever its memory held: zero
// for a program-level variable, anything for a local one. A picture takes a
// value only within the range the program gives that variable; outside it,
// the value counts as not set yet and what depends on it is left out of the
// picture and of its text.

import * as doubling from "./doublement.js";
import * as merge from "./interclassement.js";
import * as search from "./motif.js";
import * as maximum from "./plusGrand.js";
import * as distribution from "./repartition.js";
import { svgOf } from "./svg.js";

const pictures = {
  repartition1: distribution,
  repartition2: distribution,
  interclassement2: merge,
  interclassement3: merge,
  motif2: search,
  plusGrand1: maximum,
  plusGrand2: maximum,
  doublement1: doubling,
};

// The picture of program, or null when it has none: reads, the variables it
// reads (svg.js), and draw(snapshot, files), which gives { svg, label, empty
// }: svg the markup of a whole <svg> element, label its text alternative
// (also its title and aria-label), empty whether it only says what is still
// to come. files holds the texts of the files of the working directory, by
// name, their bytes as ISO 8859-1 characters.
export function pictureOf(program) {
  if (!Object.hasOwn(pictures, program)) return null;
  const picture = pictures[program];
  return {
    reads: picture.reads,
    draw(snapshot, files = {}) {
      const drawn = picture.draw(snapshot, files);
      return { svg: svgOf(drawn), label: drawn.label, empty: drawn.empty === true };
    },
  };
}
