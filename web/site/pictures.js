// Placeholder until the pictures land.
export const hasPicture = () => false;
export const drawPicture = () => null;
