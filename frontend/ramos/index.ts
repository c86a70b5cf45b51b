// What the rest of the program may use of the courses section: the course drawer the frame
// mounts, and the semester wizard and course colours other sections offer.
export { default as CourseDetailDrawer } from './CourseDetailDrawer.svelte';
export { courseDrawer } from './course-drawer.svelte';
export { default as SemesterWizard } from './SemesterWizard.svelte';
export { finishWizard, type WizardRow, type WizardStep } from './wizard';
export { getRandomColor } from './palette';
